#pragma once

#include <QWidget>

// Text on at most a given number of lines, the last one cut with an ellipsis when the text is
// longer; the whole text is its help text. As a link it draws in the link colour and emits
// `clicked()`.
class ElidedLabel : public QWidget
{
    Q_OBJECT

public:
    explicit ElidedLabel(int maxLines, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    bool isLink() const { return m_link; }
    void setLink(bool link);
    // The lines the text takes at the current width, at most the limit.
    int shownLines() const;
    // The text does not fit and was cut.
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void clicked();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Lines
    {
        QStringList texts;
        bool elided = false;
    };
    // The lines at a width, kept for the last width asked: a layout pass asks several times.
    const Lines& linesFor(int width) const;

    QString m_text;
    mutable int m_linesWidth = -1;
    mutable Lines m_lines;
    int m_maxLines;
    bool m_link = false;
    int m_laidOutLines = 1;
};
