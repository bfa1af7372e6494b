#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>

#include <optional>

class Card;
class DropZone;
class OnbEditor;
class Onboarding;
class PanelButton;
class QGridLayout;
class QLabel;
class QMimeData;
class QProgressBar;
class QPushButton;
class QToolButton;
class UploadMaterial;

// The upload phase: where the writing comes from (a source chooser with numbered steps), a drop
// zone and open panel for files and folders, a paste box, and under it the material taken.
class UploadView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowsApart = 14;
    static constexpr int pasteHeight = 120;
    static constexpr int sourceColumnMin = 150;

    explicit UploadView(Onboarding& model, QWidget* parent = nullptr);

    // The phase was entered: the source and the paste box start again from the model.
    void enter();
    void refresh();
    // Opens the open panel (files and folders, several at once, modeless).
    void choose();

    // The local files and folders of a drop, in order; anything else is passed over.
    static QList<QUrl> fileUrls(const QMimeData& data);
    // The places the screen offers: those of the guide that the engine reads.
    static QStringList offeredSources();

    const std::optional<QString>& source() const { return m_source; }
    bool pasteOpen() const { return m_pasteOpen; }

signals:
    // A file of the list is being removed: what the page shows is to stay where it stands.
    void removing();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildChooser(Card* card);
    void buildPasteBox(Card* card);
    void layOutSources();
    void refreshSteps();
    void setPasteOpen(bool open);

    Onboarding& m_model;
    std::optional<QString> m_source;
    bool m_pasteOpen = false;
    std::optional<QString> m_seenShotsSource;

    QLabel* m_useLine = nullptr;
    QLabel* m_mixNote = nullptr;
    QLabel* m_ownOnly = nullptr;
    QLabel* m_floorNote = nullptr;
    QWidget* m_chooser = nullptr;
    QLabel* m_sourcePrompt = nullptr;
    QGridLayout* m_sourceGrid = nullptr;
    QList<PanelButton*> m_sourceButtons;
    int m_sourceColumns = 0;
    QWidget* m_steps = nullptr;
    QString m_stepsFor;
    QLabel* m_skipNote = nullptr;
    QLabel* m_otherNote = nullptr;
    DropZone* m_drop = nullptr;
    QLabel* m_dropHint = nullptr;
    QPushButton* m_choose = nullptr;
    QLabel* m_formats = nullptr;
    QLabel* m_mailHint = nullptr;
    QLabel* m_privacy = nullptr;
    QToolButton* m_pasteToggle = nullptr;
    QWidget* m_pasteBody = nullptr;
    OnbEditor* m_paste = nullptr;
    QPushButton* m_pasteButton = nullptr;
    QWidget* m_reading = nullptr;
    QLabel* m_readingText = nullptr;
    UploadMaterial* m_material = nullptr;
};
