#pragma once

#include <QLabel>

// A document name on one line, cut in the middle when it is too long (the end of a name, its
// number or extension, is often what tells two apart); the whole name is its help text. Its
// colour is the label's own, so callers choose primary or secondary.
class ElidedName : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedName(const QString& name, QWidget* parent = nullptr);

    const QString& name() const { return m_name; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString m_name;
};
