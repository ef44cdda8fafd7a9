/*
 * Builds the menu bar from one static table, read from top to bottom, in which the order of the
 * entries alone says what belongs to which menu. Menus and submenus carry their titles in the
 * table, while a command's text and whether it can be checked are looked up by its id. The builder
 * returns the actions keyed by command id, so that a caller can reach an entry without walking the
 * menus.
 */
#include "shell/main_menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "program/commands.h"

namespace pixloom::shell {
namespace {

using E = MenuEntry;
// The builder starts with no menu open, so the first entry has to be a Menu. A Submenu lasts until
// its EndSubmenu or the next Menu, and just one level is supported. The wave and plot entries are
// computed from the first id of their range, so those ids have to stay consecutive; kCmdNoize is
// named by itself.
constexpr MenuEntry kMenu[] = {
    {E::Menu, "&File"},
    {E::Item, nullptr, kCmdLoadImage},
    {E::Item, nullptr, kCmdSaveImage},
    {E::Item, nullptr, kCmdSaveCycle},
    {E::Separator},
    {E::Item, nullptr, kCmdLoadParameters},
    {E::Item, nullptr, kCmdSaveParameters},
    {E::Separator},
    {E::Item, nullptr, kCmdRunScript},
    {E::Item, nullptr, kCmdEditScript},
    {E::Separator},
    {E::Item, nullptr, kCmdExit},

    {E::Menu, "&Edit"},
    {E::Item, nullptr, kCmdUndo},

    {E::Menu, "&Image"},
    {E::Item, nullptr, kCmdImageAttributes},
    {E::Item, nullptr, kCmdView},
    {E::Item, nullptr, kCmdGenerate},

    {E::Menu, "P&alette"},
    {E::Item, nullptr, kCmdCustom},
    {E::Submenu, "Custom"},
    {E::Item, nullptr, kCmdEditPalette},
    {E::Separator},
    {E::Item, nullptr, kCmdReversePalette},
    {E::Item, nullptr, kCmdInvertPalette},
    {E::Separator},
    {E::Item, nullptr, kCmdLoadPalette},
    {E::Item, nullptr, kCmdSavePalette},
    {E::EndSubmenu},
    {E::Separator},
    {E::Item, nullptr, kCmdGray},
    {E::Item, nullptr, kCmdBlue},
    {E::Item, nullptr, kCmdCyan},
    {E::Item, nullptr, kCmdGreen},
    {E::Item, nullptr, kCmdYellow},
    {E::Item, nullptr, kCmdRed},
    {E::Item, nullptr, kCmdMagenta},
    {E::Separator},
    {E::Item, nullptr, kCmdFractal1},
    {E::Item, nullptr, kCmdFractal2},
    {E::Item, nullptr, kCmdFractal4},

    {E::Menu, "&Wave Type"},
    {E::Item, nullptr, kCmdWaveFirst},
    {E::Item, nullptr, kCmdWaveFirst + 1},
    {E::Item, nullptr, kCmdWaveFirst + 2},
    {E::Item, nullptr, kCmdWaveFirst + 3},
    {E::Separator},
    {E::Item, nullptr, kCmdWaveFirst + 4},
    {E::Item, nullptr, kCmdWaveFirst + 5},
    {E::Item, nullptr, kCmdWaveFirst + 6},
    {E::Item, nullptr, kCmdWaveFirst + 7},
    {E::Separator},
    {E::Item, nullptr, kCmdWaveFirst + 8},
    {E::Item, nullptr, kCmdNoize},
    {E::Item, nullptr, kCmdWaveLast},

    {E::Menu, "Plot &Mode"},
    {E::Item, nullptr, kCmdRealtimePlot},
    {E::Separator},
    {E::Item, nullptr, kCmdPlotFirst},
    {E::Item, nullptr, kCmdPlotFirst + 1},
    {E::Item, nullptr, kCmdPlotFirst + 2},
    {E::Item, nullptr, kCmdPlotFirst + 3},
    {E::Item, nullptr, kCmdPlotFirst + 4},
    {E::Item, nullptr, kCmdPlotFirst + 5},
    {E::Item, nullptr, kCmdPlotLast},

    {E::Menu, "&Help"},
    {E::Item, nullptr, kCmdHelpIndex},
    {E::Separator},
    {E::Item, nullptr, kCmdAbout},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const MenuEntry> MainMenuTable() { return kMenu; }

// The title of an Item is not read, which is why the table gives nullptr there. The command's text
// is passed with its length because a string_view need not end in a zero byte.
QString MenuEntryText(const MenuEntry& e) {
    if (e.kind != E::Item) return QString::fromUtf8(e.title);
    const std::string_view text = CommandText(e.id);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// An id without a command row gives false, as does an entry that is not an Item.
bool MenuEntryCheckable(const MenuEntry& e) {
    const CommandRow* c = e.kind == E::Item ? FindCommand(e.id) : nullptr;
    return c && c->checked;
}

// The actions belong to the menus they are added to, and the menus to the bar; the map merely
// points at them and must not be used once the bar is gone. Were an id listed twice, both entries
// would appear but the map would keep the later one.
std::map<int, QAction*> BuildMainMenu(QMenuBar& bar) {
    std::map<int, QAction*> actions;
    // menu receives the next entry; top remembers the bar's menu it returns to. In the palette
    // menu, "Custom" moves menu into the submenu, kCmdEditPalette lands there, and EndSubmenu sets
    // menu back to top, so that kCmdGray follows in the palette menu itself.
    QMenu* menu = nullptr;
    QMenu* top = nullptr;
    for (const MenuEntry& e : kMenu) {
        switch (e.kind) {
        case E::Menu: top = menu = bar.addMenu(MenuEntryText(e)); break;
        case E::Submenu: menu = top->addMenu(MenuEntryText(e)); break;
        case E::EndSubmenu: menu = top; break;
        case E::Separator: menu->addSeparator(); break;
        case E::Item: {
            QAction* a = menu->addAction(MenuEntryText(e));
            a->setCheckable(MenuEntryCheckable(e));
            // Stores the id in the action too, so it can be read from the action alone, without
            // searching the map.
            a->setData(e.id);
            actions[e.id] = a;
            break;
        }
        }
    }
    return actions;
}

}  // namespace pixloom::shell
