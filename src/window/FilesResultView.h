#pragma once

#include "engine/answers/FilesJob.h"

#include <QWidget>

#include <functional>
#include <optional>

class AppModel;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The file job, document by document, in place of a rewrite result: each row's name, state line,
// own reason and a button that shows a saved document in the file manager; once the job ended,
// its reason and summary; and the stop or close button.
class FilesResultView : public QWidget
{
    Q_OBJECT

public:
    // Makes the host's exit row for a refusal key (none when the key has none).
    using ExitView = std::function<QWidget*(const QString& key)>;

    FilesResultView(AppModel& model, ExitView exit, QWidget* parent = nullptr);

    // Shows the job (rows are made again only when it changed).
    void show(const FilesJob& job);
    // Re-reads the flow for the stop button.
    void refresh();

    // Shows a saved document; the file manager by default, tests record it instead.
    std::function<void(const QString& path)> reveal;

private:
    QWidget* buildRow(const FilesJob::File& row, const FilesJob& job);
    QString reasonText(const QString& key) const;
    void clearRows();

    AppModel& m_model;
    ExitView m_exit;
    std::optional<FilesJob> m_shown;
    QString m_shownLanguage;
    QWidget* m_entries = nullptr;
    QVBoxLayout* m_entriesLayout = nullptr;
    QWidget* m_end = nullptr;
    QLabel* m_reason = nullptr;
    QWidget* m_exitView = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_close = nullptr;
};
