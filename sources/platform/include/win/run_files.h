// Files of the device's run folder, which every process of the device (and any careless or
// hostile process of the same user) can reach. An entry is opened without following a link and
// without waiting, and taken only when it is a regular file of the device's user: a FIFO, a
// device, a socket or a link put where a record belongs wedges nobody and is never written
// through. Whatever the folder holds belongs to the device's user alone: folders 0700, files 0600.
//
// State the processes of the device share in memory lives in a run block: one page of System V
// shared memory, private to the user, which no process can shrink under the others (as it
// could a mapped file) and which is gone once the last process lets go of it. A run file names
// the block: u32 magic (the caller's), i32 segment id, u64 tag; the block's last 8 bytes hold
// the tag, so a named segment that is not the block (or is some other block) is never taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace qor::device {

// Opens a run-folder entry (`flags` O_RDONLY, O_RDWR or O_WRONLY, with O_CREAT / O_EXCL / O_TRUNC
// / O_APPEND as wanted; new files are 0600, and an older file others could read is made so).
// -1 when it is missing, is not a regular file, is a link, or belongs to another user.
int OpenRunFile(const std::filesystem::path& path, int flags);
int OpenRunFile(const char* path, int flags);
// Reads a whole run-folder entry of at most `most` bytes; false (errno saying why: ENOENT when
// there is none, EFBIG when it is longer) when it cannot be opened, is longer, or the read fails.
bool ReadRunFile(const std::filesystem::path& path, size_t most, std::string* bytes);
bool ReadRunFile(const char* path, size_t most, std::string* bytes);
// Writes an entry whole under its final name (written beside it, then renamed, so a reader sees
// the old or the new bytes); false when it could not.
bool ReplaceRunFile(const std::filesystem::path& path, const void* bytes, size_t size);
// Makes a folder of the run folder the device user's alone; false when it exists as something
// else (a link, a file, another user's).
bool PrivateRunFolder(const std::filesystem::path& folder);

// A memory file whose size is fixed for good (sealed against shrinking and growing): mapping it
// can never fault on a missing page, whatever other processes do.
bool IsFixedSizeMemory(int fd);

// Flock on a run file, waiting at most `ms` for a holder to let go (a stopped or hostile holder
// costs a moment, never a wedged thread). False when it was not had in time.
bool LockRunFile(int fd, int operation, unsigned ms);

inline constexpr size_t kRunBlockBytes = 4096;
// What a caller may use of a block: all but the tag at its end.
inline constexpr size_t kRunBlockUsable = kRunBlockBytes - 8;
inline constexpr size_t kRunBlockNameBytes = 16;

// The block the run file `nameFd` names (its first 16 bytes) under `magic`, attached; null when
// the name is missing, damaged, or names no block of this user. The caller holds the name
// file's lock as its sharing requires.
void* AttachRunBlock(int nameFd, uint32_t magic);
// A new zeroed block, named in `nameFd` (its first 16 bytes rewritten) under `magic`; null when
// no segment could be made or the name could not be written.
void* MakeRunBlock(int nameFd, uint32_t magic);
// Lets go of a block (it is gone once every process of the device has).
void DetachRunBlock(void* block);

// How ShareRunBlock ended.
enum class RunBlockShare {
  kJoined,       // the block the processes of the device use
  kMade,         // a new block: no process of the device used one
  kDamaged,      // processes of the device use a block, but the run file no longer names it
  kUnavailable,  // no block could be had (no memory, or the file stayed locked)
};
// The block the run file `nameFd` names, shared with the device's processes that use it, or a
// new one (passed to `onMade` before anyone else can attach it) when none does. Every process
// keeps `nameFd` open for as long as it uses the block: the read lock it holds on the file's
// first byte tells the others the block is in use. A file that names no block while others use
// one is damaged: it is refused (null, kDamaged) and left as it is, never replaced under the
// processes that use the block it named. Waits at most `ms` for another process's look at the
// file.
void* ShareRunBlock(int nameFd, uint32_t magic, unsigned ms, RunBlockShare* how, void (*onMade)(void* block, int nameFd));

}  // namespace qor::device
