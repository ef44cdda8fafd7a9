// The setup program's names for the shared text helpers of base/readable_text.h.
#pragma once
#include "base/readable_text.h"

namespace install {

using pixloom::IsUtf8;
using pixloom::LegacyToUtf8;
using pixloom::MenuText;
using pixloom::ShownText;
using pixloom::TerminalText;

}  // namespace install
