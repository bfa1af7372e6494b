#pragma once

#include <QFileDialog>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QUrl>

class QPushButton;

// The toolkit's own file dialog (never the desktop portal) as the application's choosers use it.
// Several existing entries are chosen at once and Open stays on for any of them; with nothing
// chosen (no entry selected, no name typed) Open is greyed, since it would take nothing. A path
// typed into the name field and confirmed opens when it names a folder, as in every file
// chooser, and a name that names nothing is refused with the toolkit's own words while the
// chooser stays. It opens in the folder that held the last choice (`OpenPanelFolder`) and keeps
// the folder holding this one. Its Size and Type columns are fitted to what they show, and the
// long message a caller may put above the folder box wraps rather than squeezing it.
class FileChooser : public QFileDialog
{
    Q_OBJECT
public:
    // How a folder selected in the list is met when Open is pressed: taken with the rest, or
    // opened to look inside (a typed folder always opens).
    enum class Folders { Taken, Opened };

    // Wide enough for a name, its size, type and date side by side in the longer languages.
    static constexpr QSize openingSize{780, 460};
    // The least width the Name column keeps when the others are fitted.
    static constexpr int nameLeast = 160;
    // The share of the opening width a message beside the folder box may take before it wraps.
    static constexpr int messageShare = 4;

    FileChooser(Folders folders, QWidget* parent);

    // What was confirmed, in the order it was chosen.
    QList<QUrl> chosen() const { return m_chosen; }

    // Puts `message` where the toolkit says "Look in:", wrapped to its share of the width.
    void setMessage(const QString& message);

    // The toolkit's own words for `text`, in its translation of the UI language.
    static QString toolkitText(const char* text);

    // The paths a name field's text names: one name, or several each in double quotes; each made
    // absolute against `folder`, a leading "~" standing for home.
    static QStringList typedPaths(const QString& text, const QString& folder);

public slots:
    // Confirms the selection or, when the person typed into the field since last turning to the
    // list, the typed names; with neither, nothing is taken and the chooser stays.
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refuse(const QString& name);
    void fitColumns();
    void nameSelection();
    // Open on exactly when `accept` has something to take or open.
    void refreshOpen();
    // The field holds names the person typed.
    bool typedNow() const;
    // The entries selected in the list, in the order the list holds them.
    QStringList selectedInList() const;

    Folders m_folders;
    // The field holds what the person typed, not what a pick in the list put there.
    bool m_typed = false;
    QString m_typedText;
    QList<QUrl> m_chosen;
    QPointer<QPushButton> m_open;
    // Coalesces the model's many small changes into one fitting of the columns.
    QTimer m_fit;
};
