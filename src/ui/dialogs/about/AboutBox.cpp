#include "AboutBox.h"

#include "ProgramVersion.h"
#include "Prompts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QLabel* label(const QString& name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    return l;
}

} // namespace

QString AboutBox::supportAddress() {
    return QStringLiteral("support@orvalis.example");
}

QString AboutBox::webAddress() {
    return QStringLiteral("https://orvalis.example/");
}

QString AboutBox::errorText() {
    return QStringLiteral("Error reading driver information");
}

QString AboutBox::mailLink(const QString& address, const QString& subject, const QString& body, const QString& cc,
                           const QString& bcc) {
    QStringList parts;
    const std::pair<const char*, const QString*> fields[] = {
        {"Subject=", &subject}, {"Body=", &body}, {"CC=", &cc}, {"BCC=", &bcc}};
    for (const auto& [name, value] : fields) {
        if (!value->isEmpty())
            parts << QLatin1String(name) + *value;
    }
    QString link = QStringLiteral("mailto:") + address;
    if (!parts.isEmpty())
        link += QLatin1Char('?') + parts.join(QLatin1Char('&'));
    return link;
}

QPushButton* AboutBox::link(const QString& name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(false);
    b->setStyleSheet(QStringLiteral("QPushButton { color: #0645ad; text-decoration: underline; border: none; "
                                    "text-align: left; padding: 0; }"));
    return b;
}

AboutBox::AboutBox(const DriverVersions& versions, int portType, Prompts& prompts, QWidget* parent)
    : QDialog(parent)
    , m_prompts(prompts) {
    setObjectName(QStringLiteral("frmAbout"));
    const QString title = programCaption();
    setWindowTitle(QStringLiteral("О программе ") + title);

    auto* titleLabel = label(QStringLiteral("lblTitle"), title, this);
    QFont big = titleLabel->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    titleLabel->setFont(big);
    auto* version = label(QStringLiteral("lblVersion"),
                          QStringLiteral("Version ") + ProgramVersion::text() + QStringLiteral(".Beta"), this);
    auto* description = label(QStringLiteral("lblDescription"),
                              QStringLiteral("Программа предназначена для температурного контроля и наблюдения с "
                                             "применением цифровых термометров производства Dallas Semiconductor"),
                              this);
    auto* credit = label(QStringLiteral("lblDriverCredit"),
                         QStringLiteral("Работа с сетью 1-Wire устроена по образцу драйверов iButton TMEX фирмы "
                                        "Dallas Semiconductor"),
                         this);
    auto* driversHeading = label(QStringLiteral("lblDrivers"), QStringLiteral("Используемые драйверы:"), this);
    m_driverLine = label(QStringLiteral("lblDriver1"), errorText(), this);
    m_adapterLine = label(QStringLiteral("lblDriver2"), errorText(), this);
    if (versions.driver) {
        if (const std::optional<QString> text = versions.driver())
            m_driverLine->setText(DriverVersions::cut(*text));
    }
    if (versions.adapter) {
        if (const std::optional<QString> text = versions.adapter(portType))
            m_adapterLine->setText(DriverVersions::cut(*text));
    }

    auto* mail = link(QStringLiteral("cmdMail"), supportAddress());
    auto* web = link(QStringLiteral("cmdWeb"), webAddress());
    connect(mail, &QPushButton::clicked, this,
            [this] { m_prompts.openUrl(QUrl(mailLink(supportAddress(), QStringLiteral("\"About Orvalis\"")))); });
    connect(web, &QPushButton::clicked, this, [this] { m_prompts.openUrl(QUrl(webAddress())); });
    auto* links = new QGridLayout;
    links->addWidget(new QLabel(QStringLiteral("e-mail:"), this), 0, 0);
    links->addWidget(mail, 0, 1);
    links->addWidget(new QLabel(QStringLiteral("WWW:"), this), 1, 0);
    links->addWidget(web, 1, 1);
    links->setColumnStretch(1, 1);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);

    auto* column = new QVBoxLayout(this);
    column->addWidget(titleLabel);
    column->addWidget(version);
    column->addWidget(description);
    column->addWidget(credit);
    column->addSpacing(6);
    column->addWidget(driversHeading);
    column->addWidget(m_driverLine);
    column->addWidget(m_adapterLine);
    column->addSpacing(6);
    column->addLayout(links);
    column->addLayout(buttons);
    setMinimumWidth(420);
}
