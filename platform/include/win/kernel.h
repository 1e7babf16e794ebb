// Kernel services: text conversion, threads, synchronisation, time, files, modules, memory,
// resources and the device's system information.
#pragma once

#include <win/types.h>
#include <win/errors.h>

#define CP_ACP 0
#define CP_UTF8 65001

// UTF-8 <-> UTF-16. Sizes count units including the terminator when the input length is -1;
// a size pass (output size 0) returns the size needed; 0 means failure.
PLATFORM_API int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR text, int length,
                                     LPWSTR out, int out_size);
PLATFORM_API int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR text, int length,
                                     LPSTR out, int out_size, LPCSTR default_char,
                                     LPBOOL used_default);
PLATFORM_API int lstrlenW(LPCWSTR text);
PLATFORM_API LPWSTR lstrcpyW(LPWSTR to, LPCWSTR from);
PLATFORM_API LPWSTR lstrcpynW(LPWSTR to, LPCWSTR from, int size);
PLATFORM_API LPWSTR lstrcatW(LPWSTR to, LPCWSTR from);
PLATFORM_API int lstrcmpW(LPCWSTR a, LPCWSTR b);
PLATFORM_API int lstrcmpiW(LPCWSTR a, LPCWSTR b);
#define lstrlen lstrlenW
#define lstrcpy lstrcpyW
#define lstrcpyn lstrcpynW
#define lstrcat lstrcatW
#define lstrcmp lstrcmpW
#define lstrcmpi lstrcmpiW

// ---- Handles and waiting -------------------------------------------------------------------

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64
#define STILL_ACTIVE 0x00000103u

typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

PLATFORM_API BOOL CloseHandle(HANDLE handle);
PLATFORM_API DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
PLATFORM_API DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all,
                                          DWORD milliseconds);

// ---- Threads ---------------------------------------------------------------------------------

typedef DWORD (*PTHREAD_START_ROUTINE)(LPVOID parameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;
#define CREATE_SUSPENDED 0x00000004u
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_TIME_CRITICAL 15

PLATFORM_API HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stack_size,
                                 LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                                 LPDWORD thread_id);
PLATFORM_API DWORD ResumeThread(HANDLE thread);
PLATFORM_API BOOL GetExitCodeThread(HANDLE thread, LPDWORD exit_code);
PLATFORM_API void ExitThread(DWORD exit_code);
PLATFORM_API HANDLE GetCurrentThread(void);
PLATFORM_API DWORD GetCurrentThreadId(void);
PLATFORM_API HANDLE GetCurrentProcess(void);
PLATFORM_API DWORD GetCurrentProcessId(void);
PLATFORM_API BOOL SetThreadPriority(HANDLE thread, int priority);
PLATFORM_API int GetThreadPriority(HANDLE thread);
PLATFORM_API BOOL CeSetThreadPriority(HANDLE thread, int priority);
PLATFORM_API int CeGetThreadPriority(HANDLE thread);
PLATFORM_API void Sleep(DWORD milliseconds);
PLATFORM_API DWORD GetTickCount(void);
PLATFORM_API BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
PLATFORM_API BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// ---- Processes ------------------------------------------------------------------------------

typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;
typedef void* LPSTARTUPINFOW;

// Starts a program of the device (a device path) with the given arguments on the same device
// root. The process handle (and its thread handle) are signalled when it ends.
PLATFORM_API BOOL CreateProcessW(LPCWSTR image, LPWSTR arguments, LPSECURITY_ATTRIBUTES process_attributes,
                                 LPSECURITY_ATTRIBUTES thread_attributes, BOOL inherit, DWORD flags,
                                 LPVOID environment, LPCWSTR folder, LPSTARTUPINFOW startup,
                                 LPPROCESS_INFORMATION info);
PLATFORM_API BOOL GetExitCodeProcess(HANDLE process, LPDWORD exit_code);
PLATFORM_API BOOL TerminateProcess(HANDLE process, UINT exit_code);
#define CreateProcess CreateProcessW

// ---- Events, mutexes, semaphores, critical sections -----------------------------------------

#define EVENT_PULSE 1
#define EVENT_RESET 2
#define EVENT_SET 3
#define EVENT_ALL_ACCESS 0x001F0003u
#define MUTEX_ALL_ACCESS 0x001F0001u
#define SYNCHRONIZE 0x00100000u

PLATFORM_API HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manual_reset,
                                 BOOL initial_state, LPCWSTR name);
PLATFORM_API HANDLE OpenEventW(DWORD access, BOOL inherit, LPCWSTR name);
PLATFORM_API BOOL EventModify(HANDLE event, DWORD function);
PLATFORM_API BOOL SetEvent(HANDLE event);
PLATFORM_API BOOL ResetEvent(HANDLE event);
PLATFORM_API BOOL PulseEvent(HANDLE event);
// A named mutex is one object for every process on the same device root; creating one that
// exists sets the last error to ERROR_ALREADY_EXISTS.
PLATFORM_API HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initial_owner, LPCWSTR name);
PLATFORM_API BOOL ReleaseMutex(HANDLE mutex);
PLATFORM_API HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES attributes, LONG initial_count,
                                     LONG maximum_count, LPCWSTR name);
PLATFORM_API BOOL ReleaseSemaphore(HANDLE semaphore, LONG release_count, LPLONG previous_count);
#define CreateEvent CreateEventW
#define OpenEvent OpenEventW
#define CreateMutex CreateMutexW
#define CreateSemaphore CreateSemaphoreW

typedef struct _CRITICAL_SECTION {
  void* implementation; // owned; made by InitializeCriticalSection, freed by DeleteCriticalSection
  DWORD owner_thread;
  LONG recursion;
} CRITICAL_SECTION, *PCRITICAL_SECTION, *LPCRITICAL_SECTION;

PLATFORM_API void InitializeCriticalSection(LPCRITICAL_SECTION section);
PLATFORM_API void DeleteCriticalSection(LPCRITICAL_SECTION section);
PLATFORM_API void EnterCriticalSection(LPCRITICAL_SECTION section);
PLATFORM_API BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
PLATFORM_API void LeaveCriticalSection(LPCRITICAL_SECTION section);

inline LONG InterlockedIncrement(LONG volatile* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedDecrement(LONG volatile* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchange(LONG volatile* target, LONG value) { return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchangeAdd(LONG volatile* target, LONG value) { return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST); }
inline LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand)
{
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
inline PVOID InterlockedExchangePointer(PVOID volatile* target, PVOID value) { return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST); }
inline PVOID InterlockedCompareExchangePointer(PVOID volatile* target, PVOID exchange, PVOID comparand)
{
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}

// ---- Time --------------------------------------------------------------------------------------

typedef struct _TIME_ZONE_INFORMATION {
  LONG Bias;
  WCHAR StandardName[32];
  SYSTEMTIME StandardDate;
  LONG StandardBias;
  WCHAR DaylightName[32];
  SYSTEMTIME DaylightDate;
  LONG DaylightBias;
} TIME_ZONE_INFORMATION, *PTIME_ZONE_INFORMATION, *LPTIME_ZONE_INFORMATION;
#define TIME_ZONE_ID_INVALID 0xFFFFFFFFu
#define TIME_ZONE_ID_UNKNOWN 0
#define TIME_ZONE_ID_STANDARD 1
#define TIME_ZONE_ID_DAYLIGHT 2

PLATFORM_API void GetSystemTime(LPSYSTEMTIME time);
PLATFORM_API void GetLocalTime(LPSYSTEMTIME time);
// The system time as a file time, in whole milliseconds as GetSystemTime reads it.
PLATFORM_API void GetCurrentFT(LPFILETIME file_time);
PLATFORM_API BOOL SystemTimeToFileTime(const SYSTEMTIME* time, LPFILETIME file_time);
PLATFORM_API BOOL FileTimeToSystemTime(const FILETIME* file_time, LPSYSTEMTIME time);
PLATFORM_API BOOL FileTimeToLocalFileTime(const FILETIME* file_time, LPFILETIME local);
PLATFORM_API BOOL LocalFileTimeToFileTime(const FILETIME* local, LPFILETIME file_time);
PLATFORM_API LONG CompareFileTime(const FILETIME* a, const FILETIME* b);
PLATFORM_API DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION information);

#define LOCALE_SYSTEM_DEFAULT 0x0800u
#define LOCALE_USER_DEFAULT 0x0400u
#define DATE_SHORTDATE 0x00000001u
#define DATE_LONGDATE 0x00000002u
#define TIME_NOMINUTESORSECONDS 0x00000001u
#define TIME_NOSECONDS 0x00000002u
#define TIME_NOTIMEMARKER 0x00000004u
#define TIME_FORCE24HOURFORMAT 0x00000008u
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
#define PRIMARYLANGID(l) ((WORD)(l) & 0x3ff)
#define SUBLANGID(l) ((WORD)(l) >> 10)

// Formats in the user's locale (day/month/year, 24-hour clock) or by the given picture.
PLATFORM_API int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format,
                                LPWSTR out, int out_size);
PLATFORM_API int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format,
                                LPWSTR out, int out_size);
PLATFORM_API LANGID GetUserDefaultLangID(void);
PLATFORM_API LANGID GetSystemDefaultLangID(void);
PLATFORM_API LCID GetUserDefaultLCID(void);
typedef DWORD LCTYPE;
#define LOCALE_ILANGUAGE 0x0001
#define LOCALE_SENGLANGUAGE 0x1001
#define LOCALE_SDECIMAL 0x000E
#define LOCALE_STHOUSAND 0x000F
#define LOCALE_SSHORTDATE 0x001F
#define LOCALE_SLONGDATE 0x0020
#define LOCALE_STIMEFORMAT 0x1003
#define LOCALE_IFIRSTDAYOFWEEK 0x100C
#define LOCALE_SDAYNAME1 0x002A          // Monday; ..7 is Sunday
#define LOCALE_SABBREVDAYNAME1 0x0031
#define LOCALE_SMONTHNAME1 0x0038        // ..12 follow
#define LOCALE_SABBREVMONTHNAME1 0x0044
#define LOCALE_SISO639LANGNAME 0x0059
#define LOCALE_SISO3166CTRYNAME 0x005A
// Sizes and results count units including the terminator; a zero size asks for the size.
PLATFORM_API int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR out, int size);
#define GetLocaleInfo GetLocaleInfoW

// Character types: CT_CTYPE2 gives each unit's bidirectional layout type.
#define CT_CTYPE2 0x0002
#define C2_NOTAPPLICABLE 0x0000
#define C2_LEFTTORIGHT 0x0001
#define C2_RIGHTTOLEFT 0x0002
#define C2_EUROPENUMBER 0x0003
#define C2_EUROPESEPARATOR 0x0004
#define C2_EUROPETERMINATOR 0x0005
#define C2_ARABICNUMBER 0x0006
#define C2_COMMONSEPARATOR 0x0007
#define C2_BLOCKSEPARATOR 0x0008
#define C2_SEGMENTSEPARATOR 0x0009
#define C2_WHITESPACE 0x000A
#define C2_OTHERNEUTRAL 0x000B
// `count` -1: up to and including the terminator, which gets a type too.
PLATFORM_API BOOL GetStringTypeW(DWORD type, LPCWSTR text, int count, LPWORD types);
PLATFORM_API BOOL GetStringTypeExW(LCID locale, DWORD type, LPCWSTR text, int count, LPWORD types);
#define GetStringTypeEx GetStringTypeExW
#define GetDateFormat GetDateFormatW
#define GetTimeFormat GetTimeFormatW

// ---- Files and folders ----------------------------------------------------------------------

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define FILE_FLAG_WRITE_THROUGH 0x80000000u

typedef struct _WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwOID;
  WCHAR cFileName[MAX_PATH];
} WIN32_FIND_DATAW, *PWIN32_FIND_DATAW, *LPWIN32_FIND_DATAW;
typedef WIN32_FIND_DATAW WIN32_FIND_DATA;
typedef LPWIN32_FIND_DATAW LPWIN32_FIND_DATA;

typedef struct _OVERLAPPED OVERLAPPED, *LPOVERLAPPED;

PLATFORM_API HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES attributes,
                                DWORD disposition, DWORD flags, HANDLE template_file);
PLATFORM_API BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped);
PLATFORM_API BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD size, LPDWORD written, LPOVERLAPPED overlapped);
PLATFORM_API DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distance_high, DWORD method);
PLATFORM_API BOOL SetEndOfFile(HANDLE file);
PLATFORM_API BOOL FlushFileBuffers(HANDLE file);
PLATFORM_API DWORD GetFileSize(HANDLE file, LPDWORD size_high);
PLATFORM_API BOOL GetFileTime(HANDLE file, LPFILETIME created, LPFILETIME accessed, LPFILETIME written);
PLATFORM_API DWORD GetFileAttributesW(LPCWSTR path);
PLATFORM_API BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes);
PLATFORM_API BOOL DeleteFileW(LPCWSTR path);
PLATFORM_API BOOL MoveFileW(LPCWSTR from, LPCWSTR to);
PLATFORM_API BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL fail_if_exists);
PLATFORM_API BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes);
PLATFORM_API BOOL RemoveDirectoryW(LPCWSTR path);
PLATFORM_API DWORD GetTempPathW(DWORD size, LPWSTR out);
// Results come in name order (case-insensitive), "." and ".." left out.
PLATFORM_API HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data);
PLATFORM_API BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data);
PLATFORM_API BOOL FindClose(HANDLE find);
#define CreateFile CreateFileW
#define GetFileAttributes GetFileAttributesW
#define SetFileAttributes SetFileAttributesW
#define DeleteFile DeleteFileW
#define MoveFile MoveFileW
#define CopyFile CopyFileW
#define CreateDirectory CreateDirectoryW
#define RemoveDirectory RemoveDirectoryW
#define GetTempPath GetTempPathW
#define FindFirstFile FindFirstFileW
#define FindNextFile FindNextFileW

// ---- File mapping -----------------------------------------------------------------------------

#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u
#define FILE_MAP_WRITE 0x0002u
#define FILE_MAP_READ 0x0004u
#define FILE_MAP_ALL_ACCESS 0x000F001Fu

PLATFORM_API HANDLE CreateFileForMappingW(LPCWSTR path, DWORD access, DWORD share,
                                          LPSECURITY_ATTRIBUTES attributes, DWORD disposition,
                                          DWORD flags, HANDLE template_file);
// A mapping of INVALID_HANDLE_VALUE with a name is memory shared by every process on the device
// root, zero on first creation. Mapping a zero-length file fails.
PLATFORM_API HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect,
                                       DWORD size_high, DWORD size_low, LPCWSTR name);
PLATFORM_API LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offset_high, DWORD offset_low,
                                  SIZE_T size);
PLATFORM_API BOOL UnmapViewOfFile(LPCVOID view);
PLATFORM_API BOOL FlushViewOfFile(LPCVOID view, SIZE_T size);
#define CreateFileForMapping CreateFileForMappingW
#define CreateFileMapping CreateFileMappingW

// ---- Memory -----------------------------------------------------------------------------------

#define LMEM_FIXED 0x0000u
#define LMEM_MOVEABLE 0x0002u
#define LMEM_ZEROINIT 0x0040u
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define GMEM_FIXED LMEM_FIXED
#define GMEM_MOVEABLE LMEM_MOVEABLE
#define GMEM_ZEROINIT LMEM_ZEROINIT
#define GPTR LPTR
#define GHND LHND

// Blocks never move: a handle is the block's address, so Lock returns it unchanged.
PLATFORM_API HLOCAL LocalAlloc(UINT flags, SIZE_T size);
PLATFORM_API HLOCAL LocalReAlloc(HLOCAL block, SIZE_T size, UINT flags);
PLATFORM_API HLOCAL LocalFree(HLOCAL block);
PLATFORM_API SIZE_T LocalSize(HLOCAL block);
PLATFORM_API LPVOID LocalLock(HLOCAL block);
PLATFORM_API BOOL LocalUnlock(HLOCAL block);
PLATFORM_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T size);
PLATFORM_API HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T size, UINT flags);
PLATFORM_API HGLOBAL GlobalFree(HGLOBAL block);
PLATFORM_API SIZE_T GlobalSize(HGLOBAL block);
PLATFORM_API LPVOID GlobalLock(HGLOBAL block);
PLATFORM_API BOOL GlobalUnlock(HGLOBAL block);

typedef struct _MEMORY_BASIC_INFORMATION {
  PVOID BaseAddress;
  PVOID AllocationBase;
  DWORD AllocationProtect;
  SIZE_T RegionSize;
  DWORD State;
  DWORD Protect;
  DWORD Type;
} MEMORY_BASIC_INFORMATION, *PMEMORY_BASIC_INFORMATION;
// The region of an address inside a loaded module is that module's image.
PLATFORM_API SIZE_T VirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION info, SIZE_T size);

#include <win/modules.h>
#include <win/system.h>
#include <win/wide.h>
