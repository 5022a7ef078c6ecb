#include "console/command_options.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <optional>

#include "project_info.h"

namespace console {
namespace {

constexpr std::size_t helpColumn = 24;

enum class Standard { none, help, version };

struct Entry {
  const OptionSpec* spec;
  Standard standard;
};

const OptionSpec helpOption{"help", 'h', OptionArgument::none, "", "show this help and exit", {}};
const OptionSpec versionOption{"version", 0, OptionArgument::none, "", "show the version and exit", {}};

std::vector<Entry> entriesOf(std::span<const OptionSpec> options) {
  std::vector<Entry> entries;
  for (const OptionSpec& spec : options) entries.push_back({&spec, Standard::none});
  entries.push_back({&helpOption, Standard::help});
  entries.push_back({&versionOption, Standard::version});
  return entries;
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

class Reader {
 public:
  Reader(std::span<const OptionSpec> options, const ProgramText& text, bool allowOperands, int argc,
         const char* const* argv)
      : entries_(entriesOf(options)), options_(options), text_(text), allowOperands_(allowOperands) {
    for (int i = 1; i < argc; ++i) words_.emplace_back(argv[i]);
  }

  CommandLineOutcome read() {
    bool optionsEnded = false;
    while (next_ < words_.size() && !outcome_.exitStatus && !finished_) {
      const std::string_view word = words_[next_++];
      if (optionsEnded || word == "-" || word.size() < 2 || word[0] != '-') {
        operand(word);
      } else if (word == "--") {
        optionsEnded = true;
      } else if (word[1] == '-') {
        longOption(word.substr(2));
      } else {
        shortOptions(word.substr(1));
      }
    }
    outcome_.run = !finished_ && outcome_.exitStatus == 0;
    if (!outcome_.run) outcome_.operands.clear();
    return std::move(outcome_);
  }

 private:
  void operand(std::string_view word) {
    if (!allowOperands_) return fail("unexpected argument " + quoted(word));
    outcome_.operands.emplace_back(word);
  }

  void longOption(std::string_view body) {
    const std::size_t equals = body.find('=');
    const std::string_view name = body.substr(0, equals);
    const std::string shown = "--" + std::string(name);
    std::optional<std::string_view> attached;
    if (equals != std::string_view::npos) attached = body.substr(equals + 1);

    std::vector<const Entry*> matches;
    for (const Entry& entry : entries_) {
      if (entry.spec->longName == name) {
        matches.assign(1, &entry);
        break;
      }
      if (!name.empty() && entry.spec->longName.starts_with(name)) matches.push_back(&entry);
    }
    if (matches.empty()) return fail("unrecognized option " + quoted(shown));
    if (matches.size() > 1) {
      std::string message = "option " + quoted(shown) + " is ambiguous; possibilities:";
      for (const Entry* entry : matches) message += " " + quoted("--" + std::string(entry->spec->longName));
      return fail(message);
    }
    const Entry& entry = *matches.front();
    const std::string full = "--" + std::string(entry.spec->longName);
    switch (entry.spec->argument) {
      case OptionArgument::none:
        if (attached) return fail("option " + quoted(full) + " doesn't allow an argument");
        return act(entry, full, {});
      case OptionArgument::optional:
        return act(entry, full, attached.value_or(std::string_view{}));
      case OptionArgument::required:
        if (attached) return act(entry, full, *attached);
        if (next_ >= words_.size()) return fail("option " + quoted(full) + " requires an argument");
        return act(entry, full, words_[next_++]);
    }
  }

  void shortOptions(std::string_view cluster) {
    for (std::size_t i = 0; i < cluster.size() && !outcome_.exitStatus && !finished_; ++i) {
      const char letter = cluster[i];
      const auto found = std::find_if(entries_.begin(), entries_.end(),
                                      [&](const Entry& entry) { return entry.spec->shortName == letter; });
      if (found == entries_.end()) return fail("invalid option -- " + quoted(std::string(1, letter)));
      const std::string shown = "-" + std::string(1, letter);
      const std::string_view rest = cluster.substr(i + 1);
      switch (found->spec->argument) {
        case OptionArgument::none: act(*found, shown, {}); break;
        case OptionArgument::optional: return act(*found, shown, rest);
        case OptionArgument::required:
          if (!rest.empty()) return act(*found, shown, rest);
          if (next_ >= words_.size()) return fail("option requires an argument -- " + quoted(std::string(1, letter)));
          return act(*found, shown, words_[next_++]);
      }
    }
  }

  void act(const Entry& entry, const std::string& shown, std::string_view value) {
    switch (entry.standard) {
      case Standard::help:
        outcome_.standardOutput = helpText(options_, text_);
        finished_ = true;
        return;
      case Standard::version:
        outcome_.standardOutput = versionText(text_.name);
        finished_ = true;
        return;
      case Standard::none: break;
    }
    if (!entry.spec->take) return;
    const std::string problem = entry.spec->take(value);
    if (!problem.empty()) fail("invalid argument " + quoted(value) + " for " + quoted(shown) + ": " + problem);
  }

  void fail(const std::string& message) {
    outcome_.standardError = usageError(text_.name, message);
    outcome_.exitStatus = usageErrorStatus;
  }

  std::vector<Entry> entries_;
  std::span<const OptionSpec> options_;
  const ProgramText& text_;
  bool allowOperands_;
  std::vector<std::string> words_;
  std::size_t next_ = 0;
  bool finished_ = false;
  CommandLineOutcome outcome_;
};

void appendOptionLine(std::string& text, const OptionSpec& spec) {
  std::string left = "  ";
  left += spec.shortName ? std::string("-") + spec.shortName + ", " : std::string("    ");
  left += "--";
  left += spec.longName;
  if (spec.argument == OptionArgument::required) left += "=" + std::string(spec.valueName);
  if (spec.argument == OptionArgument::optional) left += "[=" + std::string(spec.valueName) + "]";
  left.append(left.size() + 2 <= helpColumn ? helpColumn - left.size() : 2, ' ');
  text += left;
  std::string_view help = spec.help;
  for (;;) {
    const std::size_t end = help.find('\n');
    text += help.substr(0, end);
    text += '\n';
    if (end == std::string_view::npos) break;
    help.remove_prefix(end + 1);
    text.append(helpColumn, ' ');
  }
}

}  // namespace

std::function<std::string(std::string_view)> storeNonEmpty(std::string& field, std::string_view what) {
  return [&field, complaint = std::string(what) + " is empty"](std::string_view value) -> std::string {
    if (value.empty()) return complaint;
    field = value;
    return {};
  };
}

CommandLineOutcome parseCommandLine(std::span<const OptionSpec> options, const ProgramText& text, bool allowOperands,
                                    int argc, const char* const* argv) {
  return Reader(options, text, allowOperands, argc, argv).read();
}

int printOutcome(const CommandLineOutcome& outcome) {
  std::fputs(outcome.standardOutput.c_str(), stdout);
  std::fputs(outcome.standardError.c_str(), stderr);
  return std::fflush(stdout) == 0 ? outcome.exitStatus : 1;
}

std::string helpText(std::span<const OptionSpec> options, const ProgramText& text) {
  std::string help = "Usage: " + std::string(text.name) + " " + std::string(text.usage) + "\n";
  help += text.summary;
  help += "\nOptions:\n";
  for (const OptionSpec& spec : options) appendOptionLine(help, spec);
  appendOptionLine(help, helpOption);
  appendOptionLine(help, versionOption);
  if (!text.details.empty()) {
    help += "\n";
    help += text.details;
  }
  return help;
}

std::string versionText(std::string_view name) {
  return std::string(name) + " (" + project::packageName + ") " + project::version +
         "\n"
         "Copyright (c) 2026 the dendra-kemtab developers\n"
         "MIT License: free to use, copy, change and pass on; no warranty.\n";
}

std::string usageError(std::string_view name, std::string_view message) {
  return std::string(name) + ": " + std::string(message) + "\nTry '" + std::string(name) + " --help'.\n";
}

}  // namespace console
