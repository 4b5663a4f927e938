#pragma once

#include "DialogContext.h"
#include "PathRow.h"

#include <QList>
#include <QTabWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// The object tab set of the object manager: sources, log boxes, limits and alarm sounds of one object record
// (element 0 is the template for new objects). Filled by LoadObjectPage, validated by CheckObjectPage, written by
// StoreObjectPage; until then an edit lives only in the controls. UI thread only.
class ObjectPage : public QTabWidget {
    Q_OBJECT
public:
    explicit ObjectPage(const DialogContext& context, QWidget* parent = nullptr);

    // PageObject: the object shown, 0..M.
    int object() const { return m_object; }
    void LoadObjectPage(int object);
    // Reports the first fault (message, tab, focus) and returns false, or returns true.
    bool CheckObjectPage();
    void StoreObjectPage();

signals:
    // The user changed something that "Применить" should offer to store.
    void edited();

private:
    void buildMainTab();
    void buildAlarmTab();
    void fillSourceList(QComboBox* list, QList<std::int16_t>& map, bool wet, std::int16_t source);
    void applySoundRule();
    void applySourceRule(int list);
    void fail(const QString& text, QLineEdit* field);
    void userEdit();
    bool monitoringOn() const;

    DialogContext m_context;
    int m_object = -1;
    bool m_PageLoaded = false;

    std::array<QComboBox*, 2> m_Combo2{};
    std::array<QCheckBox*, 2> m_CheckWriteToLog1{};
    QList<std::int16_t> m_TempSourceMap;
    QList<std::int16_t> m_HumSourceMap;
    QCheckBox* m_Check1 = nullptr;
    QCheckBox* m_Check2 = nullptr;
    QLabel* m_soundHeading = nullptr;
    std::array<QLineEdit*, 4> m_Text1{};
    std::array<PathRow, 4> m_wav{};
};
