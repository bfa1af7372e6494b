#pragma once

#include "engine/answers/OnbUpload.h"

#include <QStringList>
#include <QWidget>

#include <vector>

class Card;
class Onboarding;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

// The lower parts of the upload screen: the meter with its level line and start button
// (Ctrl+Return), the file list, the senders, the masked row and the excluded box.
class UploadMaterial : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowsApart = 14;

    explicit UploadMaterial(Onboarding& model, QWidget* parent = nullptr);
    void refresh();
    // Starts the training when the model still allows it.
    void start();

    // The line beside the start button: what is missing to the floor, or that more than the
    // last run is needed.
    static QString levelLine(const Onboarding& model);
    // Why texts were left out, in the order shown.
    static QStringList excludedLines(const Onboarding& model);

signals:
    // A row's remove link was clicked: the list is about to grow shorter under the pointer.
    void removing();

private:
    void buildMeter(QVBoxLayout* column);
    // One row of the file list: the name, its counts or error, and the remove link.
    struct FileRow {
        QWidget* row = nullptr;
        QLabel* name = nullptr;
        QLabel* counts = nullptr;
        QPushButton* remove = nullptr;
    };
    // Rows whose file is the one shown before keep their texts, unless the copy or unit changed.
    void syncFiles(const std::vector<OnbFile>& files, bool reshaped);
    FileRow fileRow(int index);
    void syncSenders(const std::vector<OnbSender>& senders);
    void rebuildExcluded(const QStringList& lines);
    QString unitKey(const QString& key) const;

    Onboarding& m_model;
    QLabel* m_count = nullptr;
    QLabel* m_ready = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_level = nullptr;
    QProgressBar* m_spinner = nullptr;
    QPushButton* m_start = nullptr;
    QCheckBox* m_useStored = nullptr;
    QLabel* m_useStoredNote = nullptr;
    Card* m_files = nullptr;
    std::vector<OnbFile> m_shownFiles;
    std::vector<FileRow> m_fileRows;
    Card* m_senders = nullptr;
    QLabel* m_sendersPrompt = nullptr;
    std::vector<OnbSender> m_shownSenders;
    QList<QCheckBox*> m_senderBoxes;
    QWidget* m_masked = nullptr;
    QLabel* m_maskedCount = nullptr;
    QPushButton* m_maskedView = nullptr;
    QLabel* m_maskedNote = nullptr;
    QWidget* m_excluded = nullptr;
    QLabel* m_excludedTitle = nullptr;
    QStringList m_shownExcluded;
    QList<QLabel*> m_excludedLines;
    QString m_shownShape;
};
