// The run of the setup from its opening message to its closing one, and the program group.
#include <filesystem>

#include "install/core/launch.h"
#include "install/core/paths.h"
#include "install/core/setup.h"

namespace install {
namespace {

void Warn(Setup& setup, MessageId id, std::string caption, std::string text) {
    setup.Message(id, std::move(caption), std::move(text), MessageIcon::Warning, false, true,
                  MessageOwner::SetupWindow);
}

// A file of an option that was off which a launcher of command would start or open: a
// word of the command naming one (a relative word lies in the item's directory). Empty
// when there is none.
std::string LeftOutFileOf(const Setup& setup, const ProgmanCommand& command) {
    for (const std::string& word : CommandArguments(command)) {
        const std::string path = word.front() == kSeparator ? word : JoinPath(command.directory, "", word);
        if (setup.leftOutFiles.count(std::filesystem::path(path).lexically_normal().string())) return word;
    }
    return {};
}

}  // namespace

void MakeProgramGroup(Setup& setup) {
    if (!setup.progman || !setup.progman->Connect()) {
        Warn(setup, MessageId::CannotConnect, setup.caption, "Cannot Connect to PROGMAN");
        return;
    }
    // A group whose files cannot be written is a group that cannot be made: it is told
    // like one nobody answers for, and the setup has not succeeded (the group is part of
    // what was to be installed).
    auto execute = [&](const ProgmanCommand& command) {
        setup.host->ProgmanCommandSent(command.text);
        if (setup.progman->Execute(command)) return true;
        const std::string why = setup.progman->Failure();
        if (!why.empty()) setup.host->Notice(why);
        Warn(setup, MessageId::CannotConnect, setup.caption, "Cannot Connect to PROGMAN");
        setup.setupResult = result::kMissingOrWrite;
        setup.progman->Terminate();
        return false;
    };
    if (!execute(CreateGroupCommand(setup.script.progmanGroup))) return;

    const int spacing = IconSpacing(setup.windowsDir);
    int n = 0;
    for (const DiskEntry& disk : setup.script.disks) {
        for (const FileEntry& entry : disk.files) {
            if (entry.itemName.empty()) continue;
            // A launcher for a file that was not installed would start or open nothing.
            auto leftOut = [&](const std::string& file) {
                setup.host->Notice("The program item \"" + entry.itemName + "\" was not created: \"" + file +
                                   "\" was not installed (its option is off).");
            };
            if (!ChosenByOptions(setup.script, entry)) {
                leftOut(entry.destName);
                continue;
            }
            if (HasNoCommand(entry)) {
                // A launcher needs something to start: this item is left out.
                Warn(setup, MessageId::ItemWithoutCommand, setup.caption,
                     "The program item \"" + entry.itemName + "\" was not created: it has no command.");
                continue;
            }
            const ProgmanCommand command = AddItemCommand(entry, setup.destRoot, n, spacing);
            if (command.text.size() > kMaxCommandLength) {
                // It would not fit the command block: this item is left out, the rest go on.
                Warn(setup, MessageId::CommandTooLong, setup.caption,
                     "The program item \"" + entry.itemName +
                         "\" was not created: its command is "
                         "longer than " +
                         std::to_string(kMaxCommandLength) + " characters.");
                continue;
            }
            if (const std::string file = LeftOutFileOf(setup, command); !file.empty()) {
                leftOut(file);
                continue;
            }
            if (!execute(command)) return;
            ++n;
        }
    }
    setup.progman->Terminate();
}

// Values of the script too long for their fields: a text is shown cut, and the user is
// told so; a cut name would install, test or start something else, so the setup stops
// before anything is done. False then.
bool AcceptScriptValues(Setup& setup) {
    auto characters = [](size_t n) { return std::to_string(n) + " characters"; };
    for (const CutValue& c : setup.script.cutValues)
        if (!c.refused)
            setup.host->Notice(c.where + " of the installation script is longer than " + characters(c.most) +
                               "; it is shown cut.");
    for (const CutValue& c : setup.script.cutValues) {
        if (!c.refused) continue;
        Warn(setup, MessageId::ValueTooLong, setup.caption,
             "The installation script cannot be used: " + c.where + " is longer than " + characters(c.most) +
                 ".");
        setup.setupResult = result::kValueTooLong;
        return false;
    }
    return true;
}

void SetupSequence(Setup& setup) {
    InstallScript& s = setup.script;
    setup.caption = SetupCaption(s);
    if (!s.startText.empty())
        setup.Message(MessageId::StartText, setup.caption, s.startText, MessageIcon::None, false, false,
                      MessageOwner::SetupWindow);
    setup.setupResult = result::kOk;

    bool copied = false;
    if (AcceptScriptValues(setup) && AskPaths(setup) && CheckRequirements(setup)) {
        copied = setup.host->RunInstallingDialog(setup.caption, [&] { InstallFiles(setup); });
        if (!copied) {
            Warn(setup, MessageId::CannotCreateDialog, setup.caption, "Can't create Dialog Box");
            setup.setupResult = result::kDialogStop;
        }
    }

    if (copied && setup.setupResult == result::kOk && !s.progmanGroup.empty()) MakeProgramGroup(setup);
    if (copied && setup.setupResult == result::kOk) {
        if (!s.endText.empty())
            setup.Message(MessageId::EndText, setup.caption, s.endText, MessageIcon::None, false, false,
                          MessageOwner::SetupWindow);
        else
            setup.Message(MessageId::Installed, setup.caption,
                          "\"" + s.appName + "\" has been successfully installed on your system",
                          MessageIcon::Information, false, true, MessageOwner::SetupWindow);
        if (!s.reader.empty() && !s.readme.empty() &&
            setup.Message(MessageId::OfferReadme, setup.caption,
                          "Would you like to read \"" + s.readme + "\"?", MessageIcon::Question, true, false,
                          MessageOwner::SetupWindow))
            StartReader(setup.destRoot, s.reader, s.readme);
    }

    if (setup.setupResult != result::kOk)
        Warn(setup, MessageId::NotInstalled, "Install Error",
             "WARNING!\n\n\"" + s.appName + "\" was not installed correctly.");
}

}  // namespace install
