// The main window's menu bar as one table: every menu, item, separator and the
// Custom submenu, in order. Items name their commands; their texts and whether they
// carry a check mark come from the command table (program/commands.h).
#pragma once
#include <map>
#include <span>

#include <QString>

class QAction;
class QMenuBar;

namespace pixloom::shell {

struct MenuEntry {
    enum Kind { Menu, Item, Separator, Submenu, EndSubmenu };
    Kind kind;
    const char* title = nullptr;  // a menu's or submenu's
    int id = 0;                   // an item's command
};

std::span<const MenuEntry> MainMenuTable();
// What the entry shows: a menu's title, an item's command text (empty for the rest).
QString MenuEntryText(const MenuEntry& e);
bool MenuEntryCheckable(const MenuEntry& e);

// Fills the bar from the table; the actions by command id.
std::map<int, QAction*> BuildMainMenu(QMenuBar& bar);

}  // namespace pixloom::shell
