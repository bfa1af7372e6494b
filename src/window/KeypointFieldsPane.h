#pragma once

#include "engine/answers/KPSchema.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class AppModel;
class KeypointFieldsModel;
class MultiLineField;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class SingleLineField;

// The key-point fields of the shown use: the use menu, one input per field of the schema and the
// preview of the assembled draft. Empty without a schema.
class KeypointFieldsPane : public QWidget
{
    Q_OBJECT
public:
    // The uses of the menu, in its order.
    static const QStringList& uses();

    static constexpr int cornerRadius = 6;
    static constexpr int partSpacing = 14;
    static constexpr int contentPadding = 12;
    static constexpr int rowSpacing = 6;
    static constexpr int fieldRowSpacing = 4;
    static constexpr int previewPadding = 8;
    // A longer use name is cut at the end; the tooltip carries it whole.
    static constexpr int useTitleWidth = 260;

    KeypointFieldsPane(AppModel& model, KeypointFieldsModel& kp, QWidget* parent = nullptr);

private:
    struct Block
    {
        KPField field;
        QWidget* box = nullptr;
        QLabel* name = nullptr;
        QLabel* hint = nullptr;
        MultiLineField* multi = nullptr;
        SingleLineField* single = nullptr;
        QLabel* multiHint = nullptr;
    };

    void refresh();
    void rebuildFields();
    void refreshUseMenu();
    void refreshFields();
    void refreshPreview();
    void chooseUse(const QString& use);

    AppModel& m_model;
    KeypointFieldsModel& m_kp;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_useCaption = nullptr;
    QToolButton* m_use = nullptr;
    QMenu* m_useMenu = nullptr;
    QVBoxLayout* m_fieldsColumn = nullptr;
    std::vector<Block> m_blocks;
    std::optional<KPSchema> m_builtFor;
    QString m_builtLang;
    QWidget* m_preview = nullptr;
    QPushButton* m_previewToggle = nullptr;
    QLabel* m_previewText = nullptr;
    QLabel* m_previewNote = nullptr;
    QLabel* m_previewEmpty = nullptr;
    bool m_previewWasShown = false;
};
