// The palette editor window on the offscreen platform: its geometry and controls, the
// swatch grid and its clicks, the armed operations, the sliders, the files.
// The engine's headers come first: Qt's `slots` keyword macro would clash with them.
#include "engine/program.h"
#include "palette/palette_table.h"
#include "shell/palette_window.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace pixloom::shell {
namespace {

// A host that counts the notifications the editor causes and answers nothing.
class CountingHost : public Host {
public:
    MessageAnswer ShowMessage(std::string_view, std::string_view, MessageButtons, MessageIcon) override {
        ++messages;
        return MessageAnswer::Ok;
    }
    void CheckMarksChanged() override { ++checkMarks; }
    void PaletteChanged() override { ++paletteChanges; }
    Surface* OpenDisplay() override { return nullptr; }
    Surface* PreviewSurface() override { return nullptr; }
    std::optional<std::string> AskOpenFile(const FileQuestion&) override { return std::nullopt; }
    std::optional<std::string> AskSaveFile(const FileQuestion&) override { return std::nullopt; }
    std::optional<std::string> AskSetToSave(const std::vector<std::string>&) override { return std::nullopt; }
    std::optional<std::string> AskSetToLoad(const std::vector<std::string>&) override { return std::nullopt; }
    std::optional<int> AskNumber(std::string_view, std::string_view, int) override { return std::nullopt; }

    int messages = 0, checkMarks = 0, paletteChanges = 0;
};

}  // namespace

class PaletteWindowTest : public QObject {
    Q_OBJECT

    struct Fixture {
        Fixture() : program(host) {
            AllocatePaletteTable(program);
            BuildPalette(program);  // grey
            window = std::make_unique<PaletteWindow>(program, &owner, [this] { ++callbacks; });
        }
        CountingHost host;
        Program program;
        QWidget owner;
        std::unique_ptr<PaletteWindow> window;
        int callbacks = 0;
    };

private slots:
    void OpensAsTheCustomPaletteWithItsGeometry();
};

void PaletteWindowTest::OpensAsTheCustomPaletteWithItsGeometry() {
    Fixture f;
    f.window->Open();
    PaletteWindow& w = *f.window;
    const int v = w.LayoutUnit();
    QVERIFY(v > 0);
    QCOMPARE(w.windowTitle(), QString("Custom Palette"));
    QCOMPARE(w.size(), QSize(640, 16 * v + 122));
    QCOMPARE(f.program.settings.PaletteType, int16_t(Setting(PaletteKind::Custom)));
    QCOMPARE(f.host.checkMarks, 1);
    QVERIFY(w.isVisible());
}

}  // namespace pixloom::shell

QTEST_MAIN(pixloom::shell::PaletteWindowTest)
#include "palette_window_test.moc"
