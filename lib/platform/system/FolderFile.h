// The one writer of whole files: settings, lists, exports, the program's files in its folder
// ("Config.txt", "Connect.udl", "Temp.txt"). A file is written only as a regular file under its own
// name: a symbolic link under the name is never followed, so a link planted in the folder cannot
// make the program write a file anywhere else, and anything else that is no regular file (a
// folder, a FIFO, a device) is named at once instead of being opened or waited on.
#pragma once

#include "system/RegularFile.h"
#include "system/String.h"

#include <QByteArray>

#include <functional>
#include <optional>

/// The outcome of a write: Reason is empty when the file holds the new bytes; Created says
/// whether the writer got as far as a file to write into (the file of that name, or a new one
/// beside it). When Reason is set the file keeps its old bytes (or stays absent).
struct TFolderFileWrite {
  bool Created = false;
  String Reason;
};

/// Why fileName cannot be written as a regular file: a symbolic link (named with its target,
/// whether or not that exists) or a file of another kind; empty for a regular file or no file.
/// The name itself is examined, never what a link points at.
String FolderFileObstacle(const String& fileName);

/// Writes bytes as the whole of fileName (see RewriteFolderFile); `mustBeNew` refuses an existing
/// file (the system's reason, "File exists"), and a file of that name appears only with all the
/// bytes in it.
TFolderFileWrite WriteFolderFile(const String& fileName, const QByteArray& bytes, bool mustBeNew);

/// Rewrites fileName (a regular file, or none: then it is created) with bytes as its whole
/// contents, all or nothing: the name holds either its old bytes or the new ones, also when the
/// disk fills, a size limit stops the write or the process ends half-way; every write, sync, close
/// and rename is checked, and a failure returns the system's reason. The file keeps its owner,
/// mode, extended attributes and hard links: the new text goes into a new file beside it that
/// takes all of these and is renamed over it; where a new file cannot take them (another name
/// shares the file, a foreign owner, attributes that cannot be copied) or a rename cannot replace
/// the name (a mount point, another file system), the file is written in place after its space is
/// reserved, where only a crash during the write can still mix the texts. A file that cannot be
/// written (read-only) keeps its bytes. The new file beside carries a name of the writer's own
/// that a crash may leave behind; the next write of the same file removes it. That name fits the
/// folder's limit on names whatever the file's name, so any name the folder takes can be written.
/// Every write takes the lock that EditFolderFile describes.
TFolderFileWrite RewriteFolderFile(const String& fileName, const QByteArray& bytes);

/// An edit of a whole file: given the file as it is (Missing when there is none; Reason set when it
/// cannot be read), its whole new contents, or nothing when there is nothing to write. It may throw;
/// the file is then left as it was.
using TFolderFileEdit = std::function<std::optional<QByteArray>(const TRegularFileRead& current)>;

/// Reads, edits and rewrites fileName (as RewriteFolderFile does) under the one lock that every
/// write of the file through this writer takes, so that two processes editing different parts of
/// one file lose neither edit. The lock is taken on the file itself and, while there is none, on
/// its folder; nothing is added to the folder for it. Reads take no lock: the name always holds a
/// whole text. Where the file system has no locks the edit is made all the same, without one.
/// When the file cannot be written, the edit is still asked, and only a change is refused.
TFolderFileWrite EditFolderFile(const String& fileName, const TFolderFileEdit& edit);

/// Removes fileName when it is a regular file or a symbolic link (the link itself, never its
/// target); true when nothing of that name is left.
bool RemoveFolderFile(const String& fileName);
