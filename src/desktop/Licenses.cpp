/*
 * Shows the third-party notices in a single plain window. The text comes from the caller or,
 * failing that, from a file in the application's resources. The window is built on the first show
 * and merely brought forward while it stays open; closing it destroys it.
 */
#include "desktop/Licenses.h"

#include "core/AppPaths.h"
#include "model/AppModel.h"
#include "widgets/QuitKey.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr QSize windowSize(700, 620);
constexpr QSize minimumSize(420, 320);
constexpr int outerMargin = 16;
constexpr int labelGap = 12;
constexpr int textPointSize = 11;
constexpr int textInset = 8;

} // namespace

// None when there is no resources directory or the file is not in it; isAvailable rests on the
// same check.
std::optional<QString> Licenses::noticesPath()
{
    const auto resources = AppPaths::mainBundle().resourcesDir();
    if (!resources)
        return std::nullopt;
    const QString path = *resources + u"/THIRD_PARTY_NOTICES"_s;
    if (!QFile::exists(path))
        return std::nullopt;
    return path;
}

bool Licenses::isAvailable()
{
    return noticesPath().has_value();
}

Licenses& Licenses::shared()
{
    static Licenses instance;
    return instance;
}

void Licenses::show(const std::optional<QString>& text)
{
    // While a window exists, `text` is ignored and the old content stays.
    if (!m_window) {
        QString body;
        // A given text wins, even an empty one. If the file is missing or cannot be opened, the
        // window still opens with an empty body.
        if (text) {
            body = *text;
        } else if (const auto path = noticesPath()) {
            QFile file(*path);
            if (file.open(QIODevice::ReadOnly))
                body = QString::fromUtf8(file.readAll());
        }
        const Strings& strings = AppModel::shared().strings();
        auto* window = new QWidget;
        window->setObjectName(u"licenses"_s);
        window->setWindowTitle(strings.t(u"menu_licenses"_s));
        // Closing deletes the window with its children, so m_window must read as null afterwards
        // for the next show to build a new one.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setMinimumSize(minimumSize);
        window->resize(windowSize);

        auto* intro = new QLabel(strings.t(u"licenses_intro"_s));
        intro->setWordWrap(true);
        auto* view = new QPlainTextEdit;
        view->setObjectName(u"licenses-text"_s);
        view->setReadOnly(true);
        // Set after setReadOnly, which resets these flags itself; the text can be selected and
        // copied but not edited.
        view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPointSize(textPointSize);
        view->setFont(mono);
        view->document()->setDocumentMargin(textInset);
        view->setPlainText(body);

        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(outerMargin, outerMargin, outerMargin, outerMargin);
        layout->setSpacing(labelGap);
        layout->addWidget(intro);
        // The stretch gives spare height to the text, not to the intro or buttons.
        layout->addWidget(view, 1);

        // Closed as a dialog is: its Close button or Escape.
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
        buttons->button(QDialogButtonBox::Close)->setText(strings.t(u"files_close"_s));
        layout->addWidget(buttons);
        // The Close button has the reject role, so a click arrives as rejected.
        QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QWidget::close);
        // A plain QWidget, unlike QDialog, does not close on Escape by itself.
        auto* escape = new QShortcut(QKeySequence::Cancel, window);
        QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
        QuitKey::give(window);

        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // Centred in the area free of panels: on 1920 by 1080 at the origin, the corner lands
            // at 610, 230. With no screen the position is left to the window system.
            QRect frame(QPoint(), windowSize);
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
        m_window = window;
    }
    // Runs for new and existing windows alike, so asking again brings a covered one to the front.
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
