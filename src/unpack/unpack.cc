// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "unpack/unpack.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "corvane/command.h"
#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/paths.h"
#include "corvane/strings.h"
#include "corvane/text_lines.h"
#include "msgbase/file_io.h"
#include "msgbase/file_system.h"
#include "msgbase/temporaries.h"
#include "os/process.h"
#include "unpack/archive_extract.h"

namespace movra {
namespace {

using corvane::w_log;

// Far more than the few lines a description file holds by custom.
constexpr size_t kMaxDescriptionFile = 64 << 10;

bool signatureMatches(std::FILE* file, const corvane::Unpacker& u) {
  int whence = u.signatureOffset < 0 ? SEEK_END : SEEK_SET;
  if (std::fseek(file, u.signatureOffset, whence) != 0 || std::ferror(file)) return false;
  bool match = true;
  for (int k = 0; k < u.signatureLength; ++k) {
    int c = std::fgetc(file);  // past the end: all bits set
    uint8_t mask = static_cast<uint8_t>(u.signatureMask[static_cast<size_t>(k)]);
    uint8_t expected = static_cast<uint8_t>(u.signature[static_cast<size_t>(k)]);
    if (static_cast<uint8_t>(c & mask) != expected) match = false;
  }
  return match;
}

// The template's words with the placeholders filled in: an archive name with blanks or shell
// characters stays one argument.
std::vector<std::string> commandWords(const std::string& commandTemplate,
                                      const std::string& archive, const std::string& member,
                                      const std::string& directory) {
  std::vector<std::string> words;
  size_t pos = 0;
  while ((pos = commandTemplate.find_first_not_of(" \t\r\n", pos)) != std::string::npos) {
    size_t end = commandTemplate.find_first_of(" \t\r\n", pos);
    std::string word;
    corvane::fillCmdStatement(&word, commandTemplate.substr(pos, end - pos), archive, member,
                              directory);
    words.push_back(word);
    pos = end;
  }
  return words;
}

}  // namespace

const corvane::Unpacker* findUnpacker(const corvane::Config& config, const std::string& path,
                                      bool* unreadable) {
  *unreadable = false;
  for (const corvane::Unpacker& u : config.unpackers) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
      *unreadable = true;
      return nullptr;
    }
    bool match = signatureMatches(file, u);
    std::fclose(file);
    if (match) return &u;
  }
  return nullptr;
}

UnpackResult unpackDescription(const corvane::Config& config, const std::string& archivePath,
                               TicRecord& tic) {
  bool unreadable = false;
  const corvane::Unpacker* unpacker = findUnpacker(config, archivePath, &unreadable);
  if (unreadable) return UnpackResult::kCannotOpen;
  if (!unpacker) {
    // Most files of most areas are no archive of a known kind: that is no error.
    w_log('6', "file %s: cannot find unpacker", archivePath.c_str());
    return UnpackResult::kNone;
  }
  if (config.extractDir.empty()) {
    w_log('9', "file %s: no extractDir to unpack into", archivePath.c_str());
    return UnpackResult::kNone;
  }
  // Each archive is unpacked into a directory of its own under extractDir, removed with all
  // that the unpacker put there: nothing is left behind, and nothing left by an earlier archive
  // is taken for this one's. It is named as a temporary, so that the next run removes the one a
  // killed run left.
  msgbase::_createDirectoryTree(config.extractDir);
  std::string workDir;
  std::error_code ec;
  for (int attempt = 0; attempt < 3 && workDir.empty() && !ec; ++attempt) {
    std::string candidate = msgbase::temporaryName(config.extractDir, "unpack");
    if (std::filesystem::create_directory(candidate, ec)) workDir = candidate;
  }
  if (workDir.empty()) {
    w_log('9', "file %s: cannot make a directory in extractDir %s: %s", archivePath.c_str(),
          config.extractDir.c_str(), ec ? ec.message().c_str() : "the name is taken");
    return UnpackResult::kNone;
  }
  workDir += corvane::kPathSeparator;
  struct RemoveWhenDone {
    std::string dir;
    ~RemoveWhenDone() {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    }
  } cleanup{workDir};
  std::string commandLine;
  corvane::fillCmdStatement(&commandLine, unpacker->command, archivePath, config.descFileName,
                            workDir);
  w_log('6', "file %s: unpacking with \"%s\"", archivePath.c_str(), commandLine.c_str());
  std::string descPath = workDir + config.descFileName;
  std::string err;
  if (corvane::icontains(unpacker->command, "zipInternal")) {
    // A failure shows below as a missing description file.
    extractArchiveMember(archivePath, config.descFileName, descPath, kMaxDescriptionFile, &err);
  } else {
    int code = runProgram(
        commandWords(unpacker->command, archivePath, config.descFileName, workDir), workDir, &err);
    if (code != 0) {
      w_log('9', "exec failed: %s, return code: %d", err.empty() ? "exit status" : err.c_str(),
            code);
      return UnpackResult::kNone;
    }
  }
  // The archive may hold the description file in any letter case (file_id.diz).
  corvane::adaptcase(descPath);
  // The unpacker writes what the archive holds: a member that is a symbolic link (to
  // /etc/passwd, say) is refused, not followed.
  std::string text;
  bool cut = false;
  if (corvane::readRegularEntry(descPath, kMaxDescriptionFile, &text, &cut, &err) != 0) {
    const bool missing = errno == ENOENT;
    w_log('9', "File %s not found or not moveable", descPath.c_str());
    if (!missing) w_log('9', "Description not taken: %s", err.c_str());
    return UnpackResult::kNone;
  }
  if (cut) {
    w_log('9', "Description file of %s is larger than %zu bytes; the rest is ignored",
          archivePath.c_str(), kMaxDescriptionFile);
  }
  tic.ldesc = corvane::textLines(text);
  return UnpackResult::kUnpacked;
}

}  // namespace movra
