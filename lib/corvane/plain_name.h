// Names that come from other systems (a TIC file's File and Area, Replaces masks, names asked for
// by the robot, archive members) and become paths. Such a name must be a plain name of one entry
// of the directory it is meant for, so that no name can reach another directory.
#ifndef CORVANE_PLAIN_NAME_H_
#define CORVANE_PLAIN_NAME_H_

#include <string>
#include <string_view>

namespace corvane {

// Why `name` is not a plain name, or empty when it is one: a plain name is not empty, not "." or
// "..", at most 255 bytes long, and holds no path separator ('/' or '\'), no drive colon and no
// control character.
std::string plainNameError(std::string_view name);

// `dir` + `name` when `name` is a plain name and the path stays inside `dir`: an entry of that
// name that is a symbolic link leading out of `dir` does not. Empty, with `why` (when not null)
// set, otherwise. `dir` ends with the path separator, as configured directories do.
std::string pathInside(const std::string& dir, std::string_view name, std::string* why = nullptr);

// `value` as a log line shows a value that came from outside: cut to a sane length.
std::string clipForLog(std::string_view value);

}  // namespace corvane

#endif  // CORVANE_PLAIN_NAME_H_
