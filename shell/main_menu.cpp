/*
 * Turns one flat table into a nested menu bar and returns the created actions by command id.
 * Nesting comes from the order of the rows: a Menu row opens a top-level menu that takes the rows
 * after it, and a Submenu row diverts them until EndSubmenu. The builder runs no commands; its
 * caller connects the returned actions.
 */
#include "shell/main_menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace pixloom::shell {
namespace {

using E = MenuEntry;
// The first row must be a Menu, because rows of other kinds are added through pointers that start
// out null. Ids must stay unique, since a repeated id would replace the earlier action in the
// returned map. Text after a tab is shown in the shortcut column and binds no key.
constexpr MenuEntry kMenu[] = {
    {E::Menu, "&File", 0, false},
    {E::Item, "&Load Image...", 101, false},
    {E::Item, "&Save Image...", 102, false},
    {E::Item, "Save Colour C&ycle...", 1100, false},
    {E::Separator, nullptr, 0, false},
    {E::Item, "&Load Parameters...", 103, false},
    {E::Item, "Save &Parameters...", 104, false},
    {E::Separator, nullptr, 0, false},
    {E::Item, "Run Script...", 666, false},
    {E::Item, "Edit Script...", 667, false},
    {E::Separator, nullptr, 0, false},
    {E::Item, "E&xit", 199, false},

    {E::Menu, "&Edit", 0, false},
    {E::Item, "&Undo", 501, false},

    {E::Menu, "&Image", 0, false},
    {E::Item, "&Attributes...", 201, false},
    {E::Item, "&View", 202, false},
    {E::Item, "&Generate", 203, false},

    {E::Menu, "P&alette", 0, false},
    {E::Item, "&Custom...", 311, true},
    {E::Submenu, "Custom", 0, false},
    {E::Item, "Edit", 899, false},
    {E::Separator, nullptr, 0, false},
    {E::Item, "Reverse", 852, false},
    {E::Item, "Invert", 853, false},
    {E::Separator, nullptr, 0, false},
    {E::Item, "Load...", 854, false},
    {E::Item, "Save...", 855, false},
    {E::EndSubmenu, nullptr, 0, false},
    {E::Separator, nullptr, 0, false},
    {E::Item, "&Gray", 301, true},
    {E::Item, "&Blue", 302, true},
    {E::Item, "Cya&n", 303, true},
    {E::Item, "&Green", 304, true},
    {E::Item, "&Yellow", 305, true},
    {E::Item, "&Red", 306, true},
    {E::Item, "&Magenta", 307, true},
    {E::Separator, nullptr, 0, false},
    {E::Item, "Fractal &1...", 308, true},
    {E::Item, "Fractal &2...", 309, true},
    {E::Item, "Fractal &4...", 310, true},

    {E::Menu, "&Wave Type", 0, false},
    {E::Item, "Cosine", 401, true},
    {E::Item, "Cosine 2", 402, true},
    {E::Item, "Cosine 3", 403, true},
    {E::Item, "Cosine 4", 404, true},
    {E::Separator, nullptr, 0, false},
    {E::Item, "1-cosine", 405, true},
    {E::Item, "1-cosine 2", 406, true},
    {E::Item, "1-cosine 3", 407, true},
    {E::Item, "1-cosine 4", 408, true},
    {E::Separator, nullptr, 0, false},
    {E::Item, "Triangle", 409, true},
    {E::Item, "Noize...", 410, true},
    {E::Item, "Bump", 411, true},

    {E::Menu, "Plot &Mode", 0, false},
    {E::Item, "Realtime Plot", 950, true},
    {E::Separator, nullptr, 0, false},
    {E::Item, "Normal", 701, true},
    {E::Item, "Mix 25%", 702, true},
    {E::Item, "Mix 50%", 703, true},
    {E::Item, "Mix 75%", 704, true},
    {E::Item, "XOR", 705, true},
    {E::Item, "Modulus", 706, true},
    {E::Item, "Filter", 707, true},

    {E::Menu, "&Help", 0, false},
    {E::Item, "&Index...\tF1", 901, false},
    {E::Separator, nullptr, 0, false},
    {E::Item, "&About...", 999, false},
};

}  // namespace

std::span<const MenuEntry> MainMenuTable() { return kMenu; }

// The menus own their actions and the bar owns the menus, so the returned pointers are valid as
// long as the bar keeps them.
std::map<int, QAction*> BuildMainMenu(QMenuBar& bar) {
    std::map<int, QAction*> actions;
    QMenu* menu = nullptr;
    QMenu* top = nullptr;
    for (const MenuEntry& e : kMenu) {
        switch (e.kind) {
        case E::Menu: top = menu = bar.addMenu(QString::fromUtf8(e.text)); break;
        // Submenus hang from top, so they go one level deep: "Edit" (899) lands in "Custom", and
        // after EndSubmenu "&Gray" (301) lands in "P&alette" again.
        case E::Submenu: menu = top->addMenu(QString::fromUtf8(e.text)); break;
        case E::EndSubmenu: menu = top; break;
        case E::Separator: menu->addSeparator(); break;
        case E::Item: {
            QAction* a = menu->addAction(QString::fromUtf8(e.text));
            a->setCheckable(e.checkable);
            // The id is stored in the action too, so it can be read back without the map.
            a->setData(e.id);
            actions[e.id] = a;
            break;
        }
        }
    }
    return actions;
}

}  // namespace pixloom::shell
