// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// A program of another FTN tool: reads a configuration through corvane and stores a message in
// a JAM area through msgbase, then reads it back. It links only the installed libraries.
#include <corvane/addr.h>
#include <corvane/config_reader.h>
#include <msgbase/api.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// Makes a round trip through both libraries: reads the configuration named by the first argument,
// prints its first address, writes one message into the area named by the second, then reads it
// back. Each step needs the one before it, so a failed one prints to stderr and ends the program
// with 1; a wrong argument count gives 2. The exit code is 0 only when the body read back equals
// the text written.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s CONFIG JAMBASE\n", argv[0]);
    return 2;
  }
  std::unique_ptr<corvane::Config> config;
  std::string err;
  if (corvane::readConfig(argv[1], &config, &err) != corvane::ConfigStatus::kOk) {
    std::fprintf(stderr, "%s: %s\n", argv[1], err.c_str());
    return 1;
  }
  std::printf("address %s\n", corvane::aka2str(config->addresses.front()).c_str());

  msgbase::MINF minf;
  minf.def_zone = static_cast<uint16_t>(config->addresses.front().zone);
  msgbase::MsgOpenApi(minf);
  auto area = msgbase::MsgOpenArea(argv[2], msgbase::MSGAREA_CRIFNEC, msgbase::MSGTYPE_JAM, nullptr,
                                   nullptr, &err);
  if (!area) {
    std::fprintf(stderr, "%s: %s\n", argv[2], err.c_str());
    return 1;
  }
  msgbase::XMSG header;
  header.from = "Tiny Program";
  header.to = "All";
  header.subj = "Hello";
  const std::string text = "Written through the installed msgbase.\r";
  auto written = area->openMsg(msgbase::MOPEN_CREATE, 0);
  // The conditions run left to right, so close() is called only after a write that returned 0.
  if (!written || written->write(false, &header, text, text.size(), "") != 0 ||
      written->close() != 0) {
    std::fprintf(stderr, "cannot write a message: %s\n", area->error().c_str());
    return 1;
  }
  // The count is taken after the new message is closed and serves as the message number: with 3
  // messages in the area, number 3 is read.
  auto read = area->openMsg(msgbase::MOPEN_READ, area->numMsg());
  msgbase::XMSG back;
  std::string body;
  if (!read || read->read(&back, 0, read->textLength(), &body, nullptr) < 0) {
    std::fprintf(stderr, "cannot read the message back\n");
    return 1;
  }
  std::printf("%u message(s); from \"%s\", subject \"%s\"\n", area->numMsg(), back.from.c_str(),
              back.subj.c_str());
  area->close();
  msgbase::MsgCloseApi();
  return body == text ? 0 : 1;
}
