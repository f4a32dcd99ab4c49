/*
 * Words the failures of file and table operations and puts them before the user. The ErrorText
 * forms build one line from the calling routine, the operation, the file and the reason;
 * ErrorHandler shows such a line on the top row and passes it to the console too. AskRetry returns
 * only on a yes and Fail never does: both end the program by throwing QuitProgram with status 1.
 */
#include "services/errors.h"

#include <cctype>
#include <cstring>
#include <filesystem>

#include "services/keys.h"
#include "services/quit.h"

namespace quendral {

namespace {
constexpr int kRetryColumn = 65;

// Y or N, in either case, answers at once; Esc is N; other keys are ignored.
bool WaitForYesOrNo(Keyboard& keyboard) {
  for (;;) {
    const int key = keyboard.WaitKey();
    if (key == 'y' || key == 'Y') return true;
    if (key == 'n' || key == 'N' || key == keys::kEsc) return false;
  }
}

// A name such as void quendral::Open(int) becomes Open. The argument list goes first, since blanks
// or colons inside it would mislead the two backward searches.
std::string FunctionName(const SourceLocation& where) {
  std::string name = where.function_name();
  // Keep the bare routine name: drop the return type, namespaces and arguments.
  size_t paren = name.find('(');
  if (paren != std::string::npos) name.resize(paren);
  size_t space = name.rfind(' ');
  if (space != std::string::npos) name.erase(0, space + 1);
  size_t colons = name.rfind("::");
  if (colons != std::string::npos) name.erase(0, colons + 2);
  return name.empty() ? "?" : name;
}
}  // namespace

std::string ErrorText(std::string_view what, std::string_view file, int error_number,
                      const SourceLocation& where, std::string_view reason) {
  std::string text = FunctionName(where) + "(" + std::to_string(where.line()) + ")  ";
  text += what;
  if (!file.empty()) {
    text += ' ';
    text += file;
  }
  // A system error number wins over the reason text, which is used only when the number is 0.
  if (error_number != 0) {
    text += ": ";
    text += ReasonText(error_number);
  } else if (!reason.empty()) {
    text += ": ";
    text += reason;
  }
  return text;
}

std::string ReasonText(int error_number) {
  // The words are the system's own, in the C locale's English.
  const char* words = strerrordesc_np(error_number);
  return std::string(words ? words : "unknown error") + " (" + std::to_string(error_number) + ")";
}

std::string ErrorText(const IoStatus& status, std::string_view file, const SourceLocation& where) {
  return ErrorText(status.what(), file, status.error, where, status.reason);
}

void ErrorHandler::AskRetry(std::string_view message) {
  // Row 0 is saved before it is overwritten, so that a yes can put it back.
  const std::string saved = screen_.SAVESCREEN(0, 0, 0, kCols - 1);
  // Cut to 64 characters and padded to 65, so at least one blank stands before the question.
  std::string line(message.substr(0, kRetryColumn - 1));
  line.resize(kRetryColumn, ' ');
  screen_.Write(0, 0, line + "Retry? (Y/N)" + std::string(kCols - kRetryColumn - 12, ' '));
  screen_.SetCursor(0, kRetryColumn + 12);
  // The console gets the whole message, which the row may have cut short.
  const std::string question = std::string(message) + "  Retry? (Y/N)";
  console_.Diagnostic(question);
  const bool yes = console_.ShowsLines() ? keyboard_.ReadYesOrNo([&] { console_.Say(question); })
                                         : WaitForYesOrNo(keyboard_);
  if (!yes) {
    console_.Failed(message);
    throw QuitProgram{1};
  }
  screen_.RESTSCREEN(0, 0, 0, kCols - 1, saved);
}

void ErrorHandler::Fail(std::string_view message) {
  std::string line(message.substr(0, kCols));
  line.resize(kCols, ' ');
  screen_.Write(0, 0, line);
  console_.Diagnostic(message);
  console_.Failed(message);
  throw QuitProgram{1};
}

}  // namespace quendral
