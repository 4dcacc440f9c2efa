// The program's files in its folder ("Config.txt", "Connect.udl", "Temp.txt"): written only as
// regular files under their own names. A symbolic link under such a name is never followed, so a link
// planted in the folder cannot make the program write a file anywhere else, and anything else
// that is no regular file (a folder, a FIFO) is named instead of being written into.
#pragma once

#include "system/String.h"

#include <QByteArray>

/// The outcome of WriteFolderFile: Reason is empty when the file was written; Created says
/// whether the file was opened at all (a failed write after that removed it again).
struct TFolderFileWrite {
  bool Created = false;
  String Reason;
};

/// Why fileName cannot be written as a regular file: a symbolic link (named with its target,
/// whether or not that exists) or a file of another kind; empty for a regular file or no file.
/// The name itself is examined, never what a link points at.
String FolderFileObstacle(const String& fileName);

/// Writes bytes as the whole of fileName. A symbolic link or special file under the name is
/// left untouched and named as the reason; `mustBeNew` also refuses an existing regular file
/// (the system's reason, "File exists"). A write that fails leaves no file of that name behind.
TFolderFileWrite WriteFolderFile(const String& fileName, const QByteArray& bytes, bool mustBeNew);

/// Rewrites fileName (a regular file, or none: then it is created) with bytes as its whole
/// contents, under the same rule as WriteFolderFile, all or nothing: the file holds either its old
/// bytes or the new ones, also when the disk fills, a size limit stops the write or the program
/// ends half-way. It keeps its owner, mode and hard links: a file with other hard links, or one
/// whose owner a new file cannot get, is written in place after its space is reserved, where only
/// a crash during the write can still mix the texts. A file that cannot be written (read-only)
/// keeps its bytes, and the system's reason is returned.
TFolderFileWrite RewriteFolderFile(const String& fileName, const QByteArray& bytes);

/// Removes fileName when it is a regular file or a symbolic link (the link itself, never its
/// target); true when nothing of that name is left.
bool RemoveFolderFile(const String& fileName);
