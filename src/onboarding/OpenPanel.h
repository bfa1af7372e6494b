#pragma once

#include <QFileDialog>
#include <QList>
#include <QUrl>

// The toolkit's own file dialog (not the desktop portal), set up to take files and folders in
// one selection: several entries of either kind are chosen and confirmed together.
class OpenPanel : public QFileDialog
{
    Q_OBJECT
public:
    explicit OpenPanel(QWidget* parent = nullptr);

    // What was confirmed, in the order of the list.
    QList<QUrl> chosen() const { return m_chosen; }

public slots:
    void accept() override;

private:
    QList<QUrl> m_chosen;
};
