/*
 * Paints a nearly opaque rounded panel with a dashed frame behind a centred, wrapping text. It
 * keeps no state of its own about the drag: each model change runs refresh(), which takes the text
 * from the strings and shows or hides the panel by the flow's drop mark.
 */
#include "window/FileDropHint.h"

#include "files/FilesFlow.h"
#include "model/AppModel.h"
#include "widgets/ViewSync.h"
#include "window/TextStyles.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr double cornerRadius = 6;
constexpr double fillOpacity = 0.92;
constexpr double borderWidth = 2;
constexpr double dashOn = 6;
constexpr double dashOff = 4;
constexpr int textInset = 24;

} // namespace

FileDropHint::FileDropHint(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(u"files-drop-hint"_s);
    // Without this the panel would take the mouse events meant for the widgets beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(textInset, textInset, textInset, textInset);
    m_text = new QLabel(this);
    m_text->setObjectName(u"files-drop-hint-text"_s);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignCenter);
    TextStyles::apply(m_text, TextStyles::Style::Callout);
    column->addWidget(m_text);
    connect(&m_model, &AppModel::changed, this, &FileDropHint::refresh);
    refresh();
}

void FileDropHint::refresh()
{
    ViewSync::text(m_text, m_model.strings().t(u"files_drop_hint"_s));
    ViewSync::visible(this, m_model.files().dropTargeted());
}

void FileDropHint::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::Base);
    fill.setAlphaF(fillOpacity);
    QPen pen(palette().color(QPalette::Highlight), borderWidth);
    // Dash lengths count in pen widths, not pixels: 6 / 2 and 4 / 2 give 3 and 2, drawn as 6
    // pixels on and 4 off.
    pen.setDashPattern({dashOn / borderWidth, dashOff / borderWidth});
    painter.setPen(pen);
    painter.setBrush(fill);
    // The stroke is centred on its path, so insetting by half its width, 1 pixel, keeps the outer
    // half from being clipped at the widget's edge.
    const double in = borderWidth / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(in, in, -in, -in), cornerRadius, cornerRadius);
}
