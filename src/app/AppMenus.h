#pragma once

#include "training/GuideRules.h"
#include "widgets/MenuEntries.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class AppModel;
class QAction;
class QMenu;
class QMenuBar;
class Strings;

// The application's commands in the main window's menu bar: the application menu (updates,
// notices, training, AI connection, the writing-language and input-form submenus, unloading,
// the account entries, quit) and the File menu's open-documents entry. When what they show
// changes, the menus' entries are updated where they stand (titles, ticks, enabled states; a
// submenu gains or loses only the entries that come or go), so a menu the user has open stays
// open and shows the change. In an open menu nothing moves under the pointer: entries that come
// or go wait until it closes.
class AppMenus : public QObject
{
    Q_OBJECT

public:
    // One menu entry as shown; `id` is its copy key and its action's object name.
    using Entry = MenuEntry;
    struct State
    {
        QString appMenuTitle;
        QList<Entry> appMenu;
        QString fileMenuTitle;
        QList<Entry> fileMenu;

        friend bool operator==(const State& a, const State& b);
    };

    // Whether the training of another use is offered: not at all, shown but off, or on.
    using Offer = GuideRules::AnotherUse;

    // What the menus depend on, read from the model and its neighbours.
    struct Inputs
    {
        bool updaterCanCheck = false;
        bool licensesAvailable = false;
        Offer anotherUse = Offer::Hidden;
        bool offersWritingLanguage = false;
        bool offersInputForm = false;
        bool working = false;
        bool filesBusy = false;
        QString writingLang;
        QStringList writingLangChoices;
        QString inputForm;
        bool cloud = false;
        bool ready = false;
        bool signedIn = false;
        bool filesEnabled = false;
        bool filesCanStart = false;
    };

    static State stateOf(const Inputs& inputs, const Strings& strings);
    static Inputs inputsOf(const AppModel& model);

    AppMenus(AppModel& model, QMenuBar* bar, QObject* parent = nullptr);

    // Brings the menus to the model's state when it shows differently than now.
    void refresh();
    const State& state() const { return m_state; }
    QMenuBar* menuBar() const { return m_bar; }

    // Runs the command of an entry, as choosing it does.
    void perform(const QString& id);

    // The quit entry's request; the application routes it to its quit decision.
    std::function<void()> requestQuit;

private:
    void apply(const State& state);
    QMenu* topMenu(const QString& id, const QString& title, int index);

    AppModel& m_model;
    QPointer<QMenuBar> m_bar;
    State m_state;
    bool m_built = false;
};
