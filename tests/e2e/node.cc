#include "node.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <sstream>

extern char** environ;

namespace movra_test {

const char* const kBanner = "Movra " MOVRA_VERSION "-stable/lnx\n";

Node::Node() {
  std::string root = dir_.path().string();
  basics_ = {
      "address 2:5020/1",
      "Link 2:5020/2",
      "logFileDir $configDir/log",
      "fileAreaBaseDir $configDir/files",
      "passFileAreaDir $configDir/pass",
      "busyBaseDir $configDir/busy",
      "inboundDir $configDir/in",
      "protectedInboundDir $configDir/protin",
      "localInboundDir $configDir/localin",
  };
  for (const char* dir : {"log", "files", "pass", "busy", "in", "protin", "localin"}) {
    std::filesystem::create_directories(dir_.path() / dir);
  }
}

Node& Node::line(const std::string& configLine) {
  lines_.push_back(configLine);
  return *this;
}

Node& Node::without(const std::string& keyword) {
  auto starts = [&](const std::string& l) { return l.rfind(keyword + " ", 0) == 0; };
  basics_.erase(std::remove_if(basics_.begin(), basics_.end(), starts), basics_.end());
  return *this;
}

std::string Node::path(const std::string& relative) const {
  return dir_.file(relative);
}

std::string Node::config() const {
  std::string text;
  for (const auto& l : basics_) text += l + "\n";
  for (const auto& l : lines_) text += l + "\n";
  return text;
}

RunResult Node::run(const std::vector<std::string>& args) {
  writeFile(path("movra.conf"), config());
  return runAsIs(args);
}

int Node::start(const std::vector<std::string>& args) {
  writeFile(path("movra.conf"), config());
  return spawn(args);
}

int Node::startAsIs(const std::vector<std::string>& args) {
  return spawn(args);
}

int Node::wait(int pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void Node::receive(const std::string& inbound, const std::string& ticName,
                   const std::string& fileName, const std::string& content, const std::string& area,
                   const std::string& ticLines) {
  writeFile(path(inbound + "/" + fileName), content);
  uLong crc = crc32_z(0, reinterpret_cast<const Bytef*>(content.data()), content.size());
  char crcText[16];
  std::snprintf(crcText, sizeof crcText, "%08lX", crc);
  writeFile(path(inbound + "/" + ticName), "File " + fileName + "\r\nArea " + area + "\r\nSize " +
                                               std::to_string(content.size()) + "\r\nCrc " +
                                               crcText + "\r\n" + ticLines);
}

RunResult Node::runAsIs(const std::vector<std::string>& args) {
  int pid = spawn(args);
  RunResult result;
  if (pid <= 0) return result;
  result.exitCode = wait(pid);
  result.out = readFile(path("stdout.txt"));
  result.err = readFile(path("stderr.txt"));
  return result;
}

int Node::spawn(const std::vector<std::string>& args) {
  std::vector<std::string> env = {"CORVANE_CONFIG=" + path("movra.conf")};
  for (char** e = environ; *e; ++e) {
    if (std::string_view(*e).rfind("CORVANE_CONFIG=", 0) != 0) env.emplace_back(*e);
  }
  std::vector<char*> envp, argv;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string binary = MOVRA_BINARY;
  std::vector<std::string> words = args;
  argv.push_back(binary.data());
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  std::string outPath = path("stdout.txt"), errPath = path("stderr.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addchdir_np(&actions, dir_.path().c_str());
  pid_t pid = 0;
  int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << binary;
    return -1;
  }
  return pid;
}

std::vector<std::string> Node::log() const {
  static const std::regex stamped(R"((.) \d{4}-\d\d-\d\d \d\d:\d\d:\d\d (.*))");
  std::istringstream in(readFile(path("log/movra.log")));
  std::vector<std::string> lines;
  std::string l;
  std::smatch m;
  while (std::getline(in, l)) {
    if (std::regex_match(l, m, stamped)) {
      lines.push_back(m[1].str() + " " + m[2].str());
    } else {
      lines.push_back("unstamped: " + l);
    }
  }
  return lines;
}

bool Node::logged(const std::string& levelAndText) const {
  auto lines = log();
  return std::find(lines.begin(), lines.end(), levelAndText) != lines.end();
}

}  // namespace movra_test
