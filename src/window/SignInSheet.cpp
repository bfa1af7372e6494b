#include "window/SignInSheet.h"

#include "account/SignInFlow.h"
#include "core/Strings.h"
#include "widgets/Badge.h"
#include "widgets/QuitKey.h"
#include "widgets/SheetText.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using SheetText::scaled;
using SheetText::wrappingLabel;

constexpr int columnSpacing = 14;
constexpr int columnMargin = 24;
constexpr int waitingSpacing = 10;
constexpr int linkSpacing = 16;
constexpr int buttonSpacing = 10;
constexpr int errorPadding = 10;
constexpr int errorRadius = 8;
// Heading and secondary text sizes relative to the body font.
constexpr double titleScale = 1.3;
constexpr double calloutScale = 0.92;

QPushButton* linkButton(const QFont& font, QWidget* parent)
{
    QPushButton* button = Badge::link(parent);
    button->setFont(font);
    return button;
}

} // namespace

SignInSheet::SignInSheet(SignInFlow& flow, std::function<const Strings&()> strings,
                         std::function<void()> cancelAction, QWidget* parent)
    : QDialog(parent)
    , m_flow(flow)
    , m_strings(std::move(strings))
    , m_cancelAction(std::move(cancelAction))
{
    setObjectName(u"signin-sheet"_s);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(columnWidth);

    const QFont callout = scaled(font(), calloutScale);
    QFont titleFont = scaled(font(), titleScale);
    titleFont.setWeight(QFont::DemiBold);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(columnSpacing);
    column->setContentsMargins(columnMargin, columnMargin, columnMargin, columnMargin);

    m_title = wrappingLabel(titleFont, this);
    m_title->setObjectName(u"signin-title"_s);
    column->addWidget(m_title);

    m_lead = wrappingLabel(callout, this);
    m_lead->setObjectName(u"signin-lead"_s);
    m_lead->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_lead);

    m_waitingBlock = new QWidget(this);
    m_waitingBlock->setObjectName(u"signin-waiting"_s);
    auto* waiting = new QVBoxLayout(m_waitingBlock);
    waiting->setContentsMargins(0, 0, 0, 0);
    waiting->setSpacing(waitingSpacing);
    m_waitingText = wrappingLabel(callout, m_waitingBlock);
    waiting->addWidget(m_waitingText);
    auto* links = new QHBoxLayout;
    links->setSpacing(linkSpacing);
    m_reopen = linkButton(callout, m_waitingBlock);
    m_reopen->setObjectName(u"signin-browser-reopen"_s);
    m_back = linkButton(callout, m_waitingBlock);
    m_back->setObjectName(u"signin-browser-back"_s);
    links->addWidget(m_reopen);
    links->addWidget(m_back);
    links->addStretch(1);
    waiting->addLayout(links);
    waiting->addWidget(Badge::spinner(m_waitingBlock), 0, Qt::AlignLeading);
    column->addWidget(m_waitingBlock);

    m_error = wrappingLabel(callout, this);
    m_error->setObjectName(u"signin-error"_s);
    m_error->setStyleSheet(u"QLabel { background-color: rgba(128, 128, 128, 26); border-radius: %1px; padding: %2px; }"_s
                               .arg(errorRadius)
                               .arg(errorPadding));
    column->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(buttonSpacing);
    m_sendingSpinner = Badge::spinner(this);
    m_sendingSpinner->setObjectName(u"signin-sending"_s);
    buttons->addWidget(m_sendingSpinner);
    buttons->addStretch(1);
    m_cancel = new QPushButton(SheetText::systemButtonText(QDialogButtonBox::Cancel, u"Cancel"_s), this);
    m_cancel->setObjectName(u"signin-cancel"_s);
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    m_signIn = new QPushButton(this);
    m_signIn->setObjectName(u"signin-browser"_s);
    m_signIn->setDefault(true);
    buttons->addWidget(m_signIn);
    column->addLayout(buttons);

    connect(m_reopen, &QPushButton::clicked, &m_flow, &SignInFlow::start);
    connect(m_back, &QPushButton::clicked, &m_flow, &SignInFlow::cancel);
    connect(m_signIn, &QPushButton::clicked, &m_flow, &SignInFlow::start);
    connect(m_cancel, &QPushButton::clicked, this, &SignInSheet::reject);
    connect(&m_flow, &SignInFlow::changed, this, &SignInSheet::refresh);
    // The sheet holds the keyboard while it is up; the main window's menu does not hear it.
    QuitKey::give(this);

    refresh();
}

void SignInSheet::refresh()
{
    const Strings& strings = m_strings();
    const bool waiting = m_flow.step() == SignInFlow::Step::Waiting;

    m_title->setText(strings.t(u"signin_title"_s));
    m_lead->setText(strings.t(u"signin_lead"_s));

    m_waitingBlock->setVisible(waiting);
    m_waitingText->setText(strings.t(u"signin_browser_waiting"_s));
    m_reopen->setText(strings.t(u"signin_browser_reopen_button"_s));
    m_reopen->setEnabled(!m_flow.sending());
    m_back->setText(strings.t(u"signin_browser_back_button"_s));

    const std::optional<QString>& errorKey = m_flow.errorKey();
    m_error->setVisible(errorKey.has_value());
    m_error->setText(errorKey ? strings.t(*errorKey) : QString());

    m_sendingSpinner->setVisible(m_flow.sending());
    // Return only starts a sign-in while the button is there.
    m_signIn->setVisible(!waiting);
    m_signIn->setDefault(!waiting);
    m_signIn->setText(strings.t(u"signin_browser_button"_s));
    m_signIn->setEnabled(m_flow.canStart());

    // A hidden sheet is measured when it is shown.
    if (isVisible())
        fitHeight();
}

void SignInSheet::fitHeight()
{
    // The column's width is fixed; its height follows the texts wrapped at that width.
    // adjustSize would wrap them at the layout's preferred width, which changes with what shows
    // (a spinner, a hidden button), and the sheet would grow or shrink with it.
    resize(columnWidth, heightForWidth(columnWidth));
}

bool SignInSheet::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    // A block shown again is measured anew only once its own layout has taken its texts in;
    // the sheet's height follows then.
    if (event->type() == QEvent::LayoutRequest && isVisible())
        fitHeight();
    return handled;
}

void SignInSheet::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        // Measured with what shows now: the layout of a hidden sheet still holds the least height
        // of blocks hidden since, and the height fitted once it showed moved the window (a title
        // bar too high, or into the screen's corner).
        if (layout()) {
            layout()->invalidate();
            layout()->activate();
        }
        fitHeight();
        placeOverTheWindow();
    }
    QDialog::setVisible(visible);
}

void SignInSheet::placeOverTheWindow()
{
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    if (!over || !over->isVisible())
        return;
    // Placed alike at every showing: its frame centred on the main window's, wholly on the
    // screen. The toolkit's own placement guesses the frame from whatever windows are up, and a
    // window shown again takes its place through the frame it had before; a new native window
    // takes it as where its frame goes, as at the first showing.
    if (testAttribute(Qt::WA_WState_Created))
        destroy();
    const QRect window = over->geometry();
    const QRect framed = over->frameGeometry();
    // The window manager frames the sheet as it framed the main window.
    const QMargins frame(window.left() - framed.left(), window.top() - framed.top(), framed.right() - window.right(),
                         framed.bottom() - window.bottom());
    QRect place(QPoint(0, 0), size().grownBy(frame));
    place.moveCenter(framed.center());
    if (const QScreen* screen = over->screen()) {
        const QRect room = screen->availableGeometry();
        place.moveLeft(std::max(room.left(), std::min(place.left(), room.right() + 1 - place.width())));
        place.moveTop(std::max(room.top(), std::min(place.top(), room.bottom() + 1 - place.height())));
    }
    move(place.topLeft());
}

void SignInSheet::reject()
{
    if (m_cancelAction)
        m_cancelAction();
}
