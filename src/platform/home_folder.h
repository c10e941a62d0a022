// home_folder: the user's home directory, for the default places of the
// history and the sessions. HOME when it is an absolute path; otherwise the
// effective user's entry in the local account file /etc/passwd (read
// directly, so the program needs no name-service libraries and links fully
// static). Accounts known only to other name services (LDAP, NIS, ...) need
// HOME set.
#pragma once

#include <string>
#include <sys/types.h>

// HOME if it starts with '/', else the home directory of the effective uid in
// /etc/passwd; "" when neither gives an absolute path.
std::string home_folder();

// The home directory field of the first entry for `uid` in the passwd-format
// file at `path` ("name:password:uid:gid:gecos:home:shell" per line); "" when
// the file cannot be read, has no such entry, or the entry's home is not an
// absolute path. Malformed lines are skipped.
std::string passwd_home(const char *path, uid_t uid);
