// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// The configuration records as the programs read them. Every field is set by the keyword of the
// same name (see config_keywords.cc and docs/configuration.md); defaults are the initialisers.
// Directory fields end with the path separator once read.
#ifndef CORVANE_CONFIG_H_
#define CORVANE_CONFIG_H_

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvane/addr.h"
#include "corvane/charset.h"
#include "corvane/charset_convert.h"
#include "corvane/config_index.h"
#include "corvane/message.h"
#include "msgbase/api.h"

namespace corvane {

struct Link;

// How a file-echo flow entry is sent: the flavour of the link's flow file.
enum Flavour : int {
  flNormal = 0,
  flHold = 1,
  flCrash = 2,
  flDirect = 3,
  flImmediate = 4,
};

// Message-base types of `MessageArea::baseType`.
using msgbase::MSGTYPE_ECHO;
using msgbase::MSGTYPE_JAM;
using msgbase::MSGTYPE_PASSTHROUGH;
using msgbase::MSGTYPE_SDM;
using msgbase::MSGTYPE_SQUISH;

// Bit of `Link::pauseFlags`: file-echo traffic to the link is paused.
inline constexpr int kFileEchoPause = 2;

struct Link;

// A link's subscription to a file area. A hub's configuration holds millions of them, so the
// rights sit in the low bits of the link's address, which Link's alignment leaves free: one word
// instead of two. A right is 1 or 0; while the configuration is read also -1, the link's default
// that is not known yet.
class Subscriber {
 public:
  static constexpr uintptr_t kRightsBits = 0x3f;  // two bits a right; Link is aligned past them

  Subscriber() = default;
  Subscriber(Link* link, int canExport, int canImport, int mandatory)
      : bits_(reinterpret_cast<uintptr_t>(link)) {
    setCanExport(canExport);
    setCanImport(canImport);
    setMandatory(mandatory);
  }

  Link* link() const { return reinterpret_cast<Link*>(bits_ & ~kRightsBits); }
  int canExport() const { return right(kExport); }     // files of the area may be sent to the link
  int canImport() const { return right(kImport); }     // files may be accepted from the link
  int mandatory() const { return right(kMandatory); }  // the link may not unsubscribe
  void setCanExport(int value) { setRight(kExport, value); }
  void setCanImport(int value) { setRight(kImport, value); }
  void setMandatory(int value) { setRight(kMandatory, value); }

 private:
  enum Shift : int { kExport = 0, kImport = 2, kMandatory = 4 };
  // Each right as its value + 1; the rights of a default subscription: export, import.
  uintptr_t bits_ = 2 << kExport | 2 << kImport | 1 << kMandatory;

  int right(Shift shift) const { return static_cast<int>((bits_ >> shift) & 3) - 1; }
  void setRight(Shift shift, int value) {
    const uintptr_t code = value > 0 ? 2 : value == 0 ? 1 : 0;
    bits_ = (bits_ & ~(uintptr_t{3} << shift)) | code << shift;
  }
};

struct alignas(Subscriber::kRightsBits + 1) Link {
  Addr address;
  const Addr* ourAddress = nullptr;  // default: our address in the link's zone, else the first
  std::string name = "Sysop";
  std::string ticPassword;
  std::string robotPassword;
  int autoCreate = 0;
  int robotAccess = 1;
  int tolerantTic = 0;
  int forwardRequests = 0;
  int denyForwardRequests = 0;
  int forwardForeignTics = 0;  // 0 never, 1 always, 2 only from the protected or local inbound
  std::string flowFile;        // scratch of the outbound code
  std::string busyFile;        // scratch of the outbound code
  int fileFlavour = flNormal;
  std::string linkGroup;
  std::vector<std::string> accessGroups;
  std::string autoCreateFile;
  std::string autoCreateDefaults;
  std::string commandLineRobotName = "Filefix";
  std::string forwardFileRequestFile;
  unsigned forwardRequestPriority = 0;
  std::string robotName = "filefix";
  std::unique_ptr<Message> pendingRequest;  // scratch of forwarded robot requests
  int sendWithoutTic = 0;
  int shortNamesOnly = 0;  // takes 8.3 names only: a long-named file goes under an alias
  int pauseFlags = 0;
  int level = 0;
  int exportDefault = 1;
  int importDefault = 1;
  int mandatoryDefault = 0;
  std::vector<std::string> defaultRightsGroups;
  int dropUnreceivedTics = 0;
  std::string autoCreateBaseDir;  // a directory, or the word "passthrough"
  int autoCreateNestedDirs = 0;
  std::string fileBoxDir;  // scratch of the outbound code
  // The library's own settings.
  std::string fileBox;  // the link's own filebox directory
  int useFileBox = 0;   // use a filebox under the configured fileBoxesDir
};

// Flags in bytes, side by side: a big hub defines hundreds of thousands of areas.
// The settings few file areas give: their own scan command or none, their purge limits. Kept
// apart, so that an area without them costs one pointer.
struct AreaPolicy {
  std::string scanCommand;  // instead of Config::scanCommand; empty: that one
  int purgeDays = -1;       // files older go on purge; 0 never; -1 Config::purgeDays
  int purgeKeep = -1;       // purge keeps the newest this many; 0 all; -1 Config::purgeKeep
  uint8_t noScan = 0;       // its files are not given to a scan command
};

struct FileArea {
  std::string name;
  std::string directory;  // empty for a passthrough area
  std::string description;
  std::string group;
  const Addr* ourAddress = nullptr;  // default: our first address
  AreaPolicy* policy = nullptr;      // null: the global settings
  std::vector<Subscriber> subscribers;
  int readLevel = 0;
  int writeLevel = 0;
  uint8_t forwardCopy = 0;
  uint8_t passthrough = 0;
  uint8_t skipCrc = 0;
  uint8_t noReplace = 0;
  uint8_t skipArchiveDesc = 0;
  uint8_t restricted = 0;
  uint8_t hidden = 0;
  uint8_t ignorePause = 0;
  std::optional<TextCharset> descCharset;  // of its descriptions; none: Config::descCharset
};

struct BbsArea {
  std::string name;
  std::string directory;
  std::string description;
  std::optional<TextCharset> descCharset;  // of its descriptions; none: Config::descCharset
};

struct Unpacker {
  int signatureOffset = 0;  // negative: counted from the end of the file
  std::string signatureMask;
  std::string signature;
  int signatureLength = 0;
  std::string command;
};

struct FileCommand {
  std::string areaName;
  std::string fileMask;
  std::string command;
};

struct TicCopy {
  std::string areaMask;
  std::string directory;
  int fileMode = 0;  // 0 the TIC file only, 1 also copy the file, 2 also hard-link it
};

struct MessageArea {
  std::string name;
  std::string basePath;
  int baseType = MSGTYPE_SDM;
  const Addr* ourAddress = nullptr;  // default: our first address
  uint8_t dropSeenBy = 0;
  uint8_t dropSeenByPath = 0;
  std::optional<TextCharset> messageCharset;  // what movra writes in; none: the global one
  int hasNewMessages = 0;
};

// Where a setting was given, for errors found after the configuration was read (a directory that
// does not exist).
struct SettingPlace {
  std::string file;
  unsigned line = 0;  // from 1
};

// The free space a file system movra writes to must keep: `mebibytes`, or `percent` of its
// size; neither when both are 0.
struct FreeSpace {
  uint64_t mebibytes = 0;
  int percent = 0;
};

struct Config {
  std::string originLine;
  std::string sysopName = "Sysop";
  std::deque<Addr> addresses;
  std::deque<Link> links;
  std::string inboundDir;
  std::string busyBaseDir;
  std::string protectedInboundDir;
  std::string localInboundDir;
  std::string extractDir;
  std::string logFileDir;
  std::string robotHelpFile;
  std::string ticOutDir;
  std::string fileAreaBaseDir;
  std::string passFileAreaDir;
  std::string busyDir;
  std::string stateDir;  // movra's own records; empty: beside busyDir, as before it existed
  MessageArea badArea;
  std::deque<MessageArea> netmailAreas;
  std::deque<MessageArea> echoAreas;
  std::deque<FileArea> fileAreas;
  std::deque<AreaPolicy> areaPolicies;  // what the areas' policy pointers point to
  std::deque<BbsArea> bbsAreas;
  std::vector<Unpacker> unpackers;
  std::string inCharsetTable;
  std::string outCharsetTable;
  TextCharset descCharset = TextCharset::kCp437;  // of descriptions and the configuration's text
  std::optional<TextCharset> messageCharset;      // of the messages movra writes; none: descCharset
  Charsets charsets;  // loaded from the two table files at start-up, not read from the file
  std::string postedAreasLog;
  std::string lockFile;
  int commandLineMessageOption = 0;
  std::string robotArea;
  std::vector<std::string> publicGroups;
  std::string announceArea;
  std::string msgIdFile;  // keeps the last MSGID serial
  std::vector<FileCommand> fileCommands;
  int logEchoToScreen = 0;
  int ticDirPerLink = 0;
  int kludgeOption = 0;
  int downloadCounter = 0;
  int messageOption = 0;
  int killRobotRequests = 0;
  int longNameCase = 2;   // 0 lower, 1 upper, other values unchanged
  int shortNameCase = 2;  // 0 lower, 1 upper, other values unchanged
  std::string descFileName;
  int descIndent = 0;
  int downloadCounterDigits = 2;
  int reportOrigin = 0;
  std::string newFilesTemplate;  // the template file of the new-files report
  std::string newAreaTemplate;   // the template file of the new-area notice
  int maxTicLineLength = 0;
  std::string descPrefix;
  std::vector<TicCopy> ticCopies;
  int newAreaNameCase = 0;
  int newAreaDirCase = 0;
  int keepRequestedAreas = 0;
  int advisoryLock = 0;
  int dupeHistory = 0;         // days a tossed file is remembered; 0 keeps no dupe base
  std::string dupeBase;        // the dupe base file
  int lockWait = 0;            // seconds a run waits for the lock before giving up
  int syncWrites = 1;          // a unit's writes reach the disk before its point of no return
  int syncEachFile = 0;        // by fsync of each file, not one sync per file system
  std::string scanCommand;     // run on each received file before it is placed
  int scanTimeout = 300;       // seconds the scan command may take
  int scanHatched = 0;         // hatched files are scanned too
  std::string quarantineDir;   // where refused files go; empty: "quarantine" in their inbound
  FreeSpace minFreeSpace;      // below it, TIC files wait
  int purgeDays = 0;           // purge removes files older than this many days; 0 none
  int purgeKeep = 0;           // purge keeps the newest this many files of an area; 0 all
  int refusedDays = 0;         // refused TIC files older than this go on purge; 0 never
  std::string refusedDir;      // where they go, in a directory per day; empty: removed
  int purgeRefusedOnToss = 0;  // the toss does it too
  int statsDays = 400;         // days the statistics record keeps; 0 keeps none
  int filelistYearDigits = 2;  // digits of the year in the text file list
  int htmlFilesPerPage = 200;  // files on one page of an area in the HTML file list

  // The library's own settings.
  std::string outbound;                  // the mailer's outbound for our main zone
  std::string fileBoxesDir;              // root of the links' fileboxes
  std::string logLevels = "*";           // level characters written to the log file
  std::string screenLogLevels = "19";    // level characters echoed to the console
  std::string configFileName;            // the main configuration file
  std::vector<std::string> configFiles;  // every file read, the main one first

  // Where each global setting was given last, by its name as the keyword table spells it.
  std::map<std::string, SettingPlace, std::less<>> settingPlaces;

  ConfigIndex index;  // look-up maps, kept current by the reader
};

}  // namespace corvane

#endif  // CORVANE_CONFIG_H_
