// The web-server extension interface (ISAPI) as this module speaks it,
// declared from the public description of the interface: the version block,
// the extension control block with its callbacks, the header block of the
// extended send-response-header request, and the codes. DWORD and BOOL are
// 32 bits on every platform (never `unsigned long`, which is 64 bits on
// Linux); handles and pointers are pointer-sized.
#pragma once

#include <cstddef>
#include <cstdint>

namespace isapi {

using DWORD = std::uint32_t;
using BOOL = std::int32_t;
using HCONN = void*;
using LPVOID = void*;
using LPDWORD = DWORD*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPBYTE = unsigned char*;

inline constexpr BOOL kTrue = 1;
inline constexpr BOOL kFalse = 0;

inline constexpr DWORD kVersionMajor = 8;
inline constexpr DWORD kVersionMinor = 0;
// MAKELONG(minor, major)
inline constexpr DWORD kVersion = (kVersionMajor << 16) | kVersionMinor;
inline constexpr std::size_t kMaxExtensionDescription = 256;  // HSE_MAX_EXT_DLL_NAME_LEN
inline constexpr std::size_t kLogBufferLength = 80;           // HSE_LOG_BUFFER_LEN

// Return codes of HttpExtensionProc.
inline constexpr DWORD kStatusSuccess = 1;             // HSE_STATUS_SUCCESS
inline constexpr DWORD kStatusSuccessAndKeepConn = 2;  // HSE_STATUS_SUCCESS_AND_KEEP_CONN
inline constexpr DWORD kStatusPending = 3;             // HSE_STATUS_PENDING
inline constexpr DWORD kStatusError = 4;               // HSE_STATUS_ERROR

// ServerSupportFunction requests.
inline constexpr DWORD kReqSendResponseHeaderEx = 1016;  // HSE_REQ_SEND_RESPONSE_HEADER_EX
// WriteClient flags.
inline constexpr DWORD kIoSync = 0x00000001;  // HSE_IO_SYNC

// TerminateExtension flags.
inline constexpr DWORD kTermAdvisoryUnload = 0x00000001;  // HSE_TERM_ADVISORY_UNLOAD
inline constexpr DWORD kTermMustUnload = 0x00000002;      // HSE_TERM_MUST_UNLOAD

// cbTotalBytes of a body whose length the web server does not know (chunked).
inline constexpr DWORD kUnknownLength = 0xFFFFFFFF;

struct HSE_VERSION_INFO {
  DWORD dwExtensionVersion;
  char lpszExtensionDesc[kMaxExtensionDescription];
};

struct EXTENSION_CONTROL_BLOCK {
  DWORD cbSize;
  DWORD dwVersion;
  HCONN ConnID;
  DWORD dwHttpStatusCode;
  char lpszLogData[kLogBufferLength];
  LPSTR lpszMethod;
  LPSTR lpszQueryString;
  LPSTR lpszPathInfo;
  LPSTR lpszPathTranslated;
  DWORD cbTotalBytes;
  DWORD cbAvailable;
  LPBYTE lpbData;
  LPSTR lpszContentType;
  BOOL(*GetServerVariable)
  (HCONN hConn, LPSTR lpszVariableName, LPVOID lpvBuffer, LPDWORD lpdwSize);
  BOOL (*WriteClient)(HCONN ConnID, LPVOID Buffer, LPDWORD lpdwBytes, DWORD dwReserved);
  BOOL (*ReadClient)(HCONN ConnID, LPVOID lpvBuffer, LPDWORD lpdwSize);
  BOOL(*ServerSupportFunction)
  (HCONN hConn, DWORD dwHSERequest, LPVOID lpvBuffer, LPDWORD lpdwSize, LPDWORD lpdwDataType);
};

struct HSE_SEND_HEADER_EX_INFO {
  LPCSTR pszStatus;  // "200 OK"
  LPCSTR pszHeader;  // "Name: value\r\n..." ending with an empty line
  DWORD cchStatus;
  DWORD cchHeader;
  BOOL fKeepConn;
};

static_assert(sizeof(DWORD) == 4 && sizeof(BOOL) == 4);
static_assert(sizeof(HSE_VERSION_INFO) == 4 + kMaxExtensionDescription);
static_assert(offsetof(EXTENSION_CONTROL_BLOCK, ConnID) == 8);
static_assert(offsetof(EXTENSION_CONTROL_BLOCK, dwHttpStatusCode) == 8 + sizeof(void*));
static_assert(offsetof(EXTENSION_CONTROL_BLOCK, lpszLogData) == 12 + sizeof(void*));
#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
static_assert(offsetof(EXTENSION_CONTROL_BLOCK, lpszMethod) == 104);
static_assert(offsetof(EXTENSION_CONTROL_BLOCK, cbTotalBytes) == 136);
static_assert(offsetof(EXTENSION_CONTROL_BLOCK, lpbData) == 144);
static_assert(offsetof(EXTENSION_CONTROL_BLOCK, GetServerVariable) == 160);
static_assert(sizeof(EXTENSION_CONTROL_BLOCK) == 192);
static_assert(sizeof(HSE_SEND_HEADER_EX_INFO) == 32);
#else
static_assert(sizeof(EXTENSION_CONTROL_BLOCK) == 144);
static_assert(sizeof(HSE_SEND_HEADER_EX_INFO) == 20);
#endif

}  // namespace isapi

// The three entry points the web server looks up, with C linkage. The rest
// of the module is hidden (and the linker's version script keeps only these).
#define TARVOS_EXTENSION_EXPORT __attribute__((visibility("default")))
extern "C" {
TARVOS_EXTENSION_EXPORT isapi::BOOL GetExtensionVersion(isapi::HSE_VERSION_INFO* pVer);
TARVOS_EXTENSION_EXPORT isapi::DWORD HttpExtensionProc(isapi::EXTENSION_CONTROL_BLOCK* pECB);
TARVOS_EXTENSION_EXPORT isapi::BOOL TerminateExtension(isapi::DWORD dwFlags);
}
