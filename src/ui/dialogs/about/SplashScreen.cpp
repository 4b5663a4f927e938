#include "SplashScreen.h"

#include "ProgramVersion.h"
#include "Twips.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace {

QLabel* label(const QString& name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    // Clicks on the texts close the splash like clicks on the picture.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->setStyleSheet(QStringLiteral("color: white;"));
    return l;
}

} // namespace

SplashScreen::SplashScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::StrongFocus);
    const Twips tw = Twips::forWidget(this);
    setFixedSize(tw.toPixels(WidthTwips), tw.toPixels(HeightTwips));

    auto* name = label(QStringLiteral("lblProductName"), QStringLiteral("Orvalis"), this);
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() * 2.2);
    big.setBold(true);
    name->setFont(big);
    auto* credits = label(QStringLiteral("lblCredits"),
                          QStringLiteral("Наблюдение за термометрами 1-Wire.\nАвторы программы Orvalis"), this);
    auto* web = label(QStringLiteral("lblWeb"), QStringLiteral("orvalis.example"), this);
    credits->setWordWrap(true);
    auto* version = label(QStringLiteral("lblVersion"), QStringLiteral("Version ") + ProgramVersion::text(), this);
    version->hide();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(tw.toPixels(1300), 10, 10, 10);
    column->addWidget(name);
    column->addWidget(credits);
    column->addStretch();
    column->addWidget(web);
    column->addWidget(version);

    m_timer.setSingleShot(true);
    m_timer.setInterval(LifetimeMs);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::close);
}

void SplashScreen::showCentred() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = rect();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    show();
    // The program goes on loading before its event loop runs: paint the picture now, once the window system
    // has put the window on the screen.
    QElapsedTimer waited;
    waited.start();
    while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    repaint();
}

void SplashScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // It is shown without activation, so its time runs from the first showing.
    if (!m_started) {
        m_started = true;
        m_timer.start();
    }
}

void SplashScreen::mousePressEvent(QMouseEvent*) {
    close();
}

void SplashScreen::keyPressEvent(QKeyEvent*) {
    close();
}

void SplashScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(20, 60, 120));
    sky.setColorAt(1, QColor(10, 25, 55));
    p.fillRect(rect(), sky);

    // A thermometer on the left: tube, bulb and a red column.
    const double unit = height() / 12.0;
    const QRectF tube(unit * 2.2, unit * 1.5, unit * 1.6, unit * 7.5);
    const QRectF bulb(unit * 1.6, unit * 8.0, unit * 2.8, unit * 2.8);
    p.setPen(QPen(QColor(230, 230, 230), 2));
    p.setBrush(QColor(245, 245, 245));
    p.drawRoundedRect(tube, tube.width() / 2, tube.width() / 2);
    p.setBrush(QColor(210, 30, 30));
    p.drawEllipse(bulb);
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(tube.left() + tube.width() * 0.3, tube.top() + unit * 2.5, tube.width() * 0.4, unit * 5.5));
    p.setPen(QPen(QColor(180, 180, 180), 1));
    for (int i = 0; i < 6; ++i) {
        const double y = tube.top() + unit * (1.0 + i);
        p.drawLine(QPointF(tube.right() + 2, y), QPointF(tube.right() + unit * 0.6, y));
    }
    p.setPen(QPen(QColor(120, 160, 220), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
