#pragma once

#include <QString>

// Starting the application at login, through the desktop's autostart entry.
class LoginItem
{
public:
    LoginItem() = delete;

    // "enabled" while the entry is in place; the other two states have no counterpart here.
    enum class Status { NotRegistered, Enabled, RequiresApproval, NotFound };

    static Status status();
    // Puts the entry in place (true) or takes it away (false); true when the state afterwards
    // is the one wished for.
    static bool set(bool enabled);

    // The log word of a state.
    static QString describe(Status status);
    // Where the entry lives.
    static QString entryPath();
    // Writes the application's icon, at every size, where the entry's icon name finds it; false
    // when a size could not be written.
    static bool installIcon();
};
