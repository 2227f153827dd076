#ifndef K38_UNZDLL_H
#define K38_UNZDLL_H
/**
 * @file
 * The C interface of the unzip library "UNZDLL.DLL".
 *
 * The archive component loads the library at run time and finds the two entry points by name.
 * Only plain data, the callback and its `void* user` cross this boundary: no exception, no UI,
 * no C++ type. Every record begins with its own size, so either side can tell an older or newer
 * partner from the size it was handed.
 *
 * Threads: the library keeps no global state. `UnzDllExec` may unpack entries on threads of its
 * own, but it calls the callback only on the caller's thread, synchronously, and returns only when
 * the run is over and its threads have ended. Separate calls with separate records may run on
 * separate threads at the same time.
 *
 * Text: every `char*` is a NUL-terminated byte string. Paths are native; entry names and messages
 * are UTF-8.
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/** The record layout this header describes. */
#define UNZ_RECORD_VERSION 1
/** What `GetUnzDllVersion` of this library reports (1.60). */
#define UNZ_LIBRARY_VERSION 160

/** `UnzExecRecord::options` bits. */
#define UNZ_OPT_OVERWRITE 0x01u /**< replace existing files of the same name */
#define UNZ_OPT_DIRNAMES 0x02u  /**< recreate the stored folder names inside the destination */
#define UNZ_OPT_VERBOSE 0x04u   /**< report each unpacked file as an information message */
#define UNZ_OPT_TRACE 0x08u     /**< report the decompression engine's own detail */

/** Why the library calls back. A caller answers UNZ_REPLY_CONTINUE to a kind it does not know. */
enum UnzCallbackKind {
  /** At least every 64 KiB the caller's thread writes, every 20 ms while other threads write,
   *  and once for each entry; `runDone` never goes back. */
  UNZ_CB_PROGRESS = 1,
  UNZ_CB_MESSAGE = 2,  /**< a message for the caller to keep; an entry's come together */
  UNZ_CB_PASSWORD = 3, /**< an encrypted entry needs a password */
  /**
   * An entry was not unpacked: `entry` names it and `text` says why, as a clause a caller can
   * put after the name ("it cannot be written (No space left on device)"). It follows the
   * UNZ_MSG_ERROR message that tells the same in a sentence of its own.
   */
  UNZ_CB_ENTRY_FAILED = 4,
  /**
   * A later entry of the run was unpacked onto the file of an earlier one (the same name, or one
   * the file system takes for it, as names differing in case only on Windows): `entry` names the
   * earlier and `text` the later. Once for each such earlier entry, in archive order, after every
   * entry is done; it follows the UNZ_MSG_WARNING message that tells the same in a sentence.
   */
  UNZ_CB_ENTRY_REPLACED = 5
};

/** How much a message matters. */
enum UnzMessageLevel {
  UNZ_MSG_TRACE = 0,   /**< engine detail, only with UNZ_OPT_TRACE */
  UNZ_MSG_INFO = 1,    /**< what was done, only with UNZ_OPT_VERBOSE */
  UNZ_MSG_WARNING = 2, /**< nothing was lost (an existing file was kept, say) */
  UNZ_MSG_ERROR = 3    /**< an entry was not unpacked, or the run could not start */
};

/** What the callback answers. */
enum UnzReply {
  UNZ_REPLY_CONTINUE = 0, /**< go on (the only answer to progress and messages) */
  UNZ_REPLY_PASSWORD = 1, /**< the password is in `UnzCallbackData::answer` */
  UNZ_REPLY_SKIP = 2,     /**< no password: leave this entry out */
  UNZ_REPLY_ABORT = 3     /**< stop the run after cleaning up the current entry */
};

/**
 * One call back into the caller. The library owns the record and every string it points to; they
 * are valid only during the call, so the caller copies what it keeps. The caller writes only
 * `answer`, and only to reply to UNZ_CB_PASSWORD; the string it points to must stay valid until
 * the callback returns (the library copies it at once).
 */
typedef struct UnzCallbackData {
  uint32_t size; /**< sizeof(UnzCallbackData) of the library */
  int32_t kind;  /**< UnzCallbackKind */
  /** The entry concerned, or NULL between entries: its stored name as UTF-8, with control
   *  characters written out as the messages show them (a NUL as \x00). */
  const char* entry;
  uint64_t entryDone;  /**< progress: bytes of this entry written so far */
  uint64_t entryTotal; /**< progress: its size */
  uint64_t runDone;    /**< progress: bytes written in this run so far */
  uint64_t runTotal;   /**< progress: the sizes of all selected entries */
  int32_t level;       /**< message: UnzMessageLevel */
  const char* text;    /**< message: the text; entry failed: why */
  int32_t attempt;     /**< password: 1 for the first request for this entry, then 2, 3 */
  const char* answer;  /**< password: set by the caller with UNZ_REPLY_PASSWORD */
} UnzCallbackData;

/** Returns an UnzReply. Runs on the thread that called `UnzDllExec`. Must not unwind. */
typedef int32_t (*UnzCallback)(UnzCallbackData* data, void* user);

/**
 * One extraction. The caller owns the record and everything it points to, for the whole call;
 * the library only reads them.
 */
typedef struct UnzExecRecord {
  uint32_t size;           /**< sizeof(UnzExecRecord) as the caller built it */
  uint32_t version;        /**< UNZ_RECORD_VERSION the caller was built with */
  const char* archivePath; /**< the ZIP archive */
  const char* destination; /**< an existing folder; nothing is written outside it */
  /** Name patterns ('*', '?', case-insensitive; "*.*" matches every name). None: every entry. */
  const char* const* patterns;
  uint32_t patternCount;
  uint32_t options;     /**< UNZ_OPT_* bits */
  UnzCallback callback; /**< may be NULL: then no progress, no messages, no passwords */
  void* user;           /**< handed back to the callback untouched */
} UnzExecRecord;

/**
 * Unpacks every file entry of the archive that matches a pattern. Each file is written to a
 * temporary file in its folder and renamed into place only once complete and verified (CRC or
 * authentication code), so a failed entry leaves no partial file and destroys no old one; the
 * run goes on with the next entry. Nothing is written when the sizes the archive declares for
 * the selected entries add up to more than the destination's free space. Stale temporary files
 * that an earlier run killed mid-entry left in the destination are removed first.
 *
 * @return the number of files the run left in the destination (0 or more): the entries unpacked,
 *         less those a later entry replaced (UNZ_CB_ENTRY_REPLACED); or a negative UnzStatus when
 *         the run could not start (an UNZ_MSG_ERROR message says why, when there is a callback).
 */
int32_t UnzDllExec(const UnzExecRecord* record);

/** Negative results of `UnzDllExec`. */
enum UnzStatus {
  UNZ_ERR_RECORD = -1,      /**< no record, a size or version the library does not know */
  UNZ_ERR_ARCHIVE = -2,     /**< the archive cannot be opened or its directory read */
  UNZ_ERR_DESTINATION = -3, /**< the destination is not an existing folder */
  UNZ_ERR_INTERNAL = -4,    /**< out of memory or another failure inside the library */
  /** The selected entries' sizes add up to more than the destination's free space. */
  UNZ_ERR_NO_SPACE = -5
};

/** The library's version as a number (160 for 1.60). Any thread. */
int32_t GetUnzDllVersion(void);

/** The entry points' types, for the loader. */
typedef int32_t (*UnzDllExecFn)(const UnzExecRecord*);
typedef int32_t (*GetUnzDllVersionFn)(void);

#ifdef __cplusplus
}
#endif

#endif /* K38_UNZDLL_H */
