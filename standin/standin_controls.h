/* Controls of the stand-in cdlli15.dll, for tests and the demo: make its
 * string functions misbehave on purpose, and read back what they were asked.
 * Exported by name; the two host functions themselves are ordinals only. */
#ifndef STANDIN_CONTROLS_H
#define STANDIN_CONTROLS_H

#include <stdint.h>

#include "ebcdic.h"

#if defined(_WIN32) && defined(STANDIN_BUILD_DLL)
#define STANDIN_API __declspec(dllexport)
#elif defined(_WIN32) && defined(STANDIN_USE_DLL)
#define STANDIN_API __declspec(dllimport)
#else
#define STANDIN_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Every byte of fresh storage holds this value until someone writes it. */
#define STANDIN_FILL_BYTE 0xCD

/* What HostGetStringBuffer reports for a string prepared with length n. */
typedef enum StandinLengthMode {
    STANDIN_LENGTH_EXACT = 0, /* n, storage of n bytes */
    STANDIN_LENGTH_SHORTER,   /* n - delta, storage of that many bytes */
    STANDIN_LENGTH_LONGER,    /* n + delta, storage of that many bytes */
    STANDIN_LENGTH_ZERO,      /* 0, storage of n bytes that must stay untouched */
    STANDIN_LENGTH_NEGATIVE,  /* -delta (or -1), storage as for ZERO */
    STANDIN_NO_STORAGE        /* n, but no storage: a null pointer */
} StandinLengthMode;

typedef struct StandinBehaviour {
    StandinLengthMode length_mode;
    int32_t delta;
    /* Nonzero: a prepare on an address that holds a live handle keeps that
     * handle instead of retiring it and handing out a new one. */
    int32_t keep_handle;
    /* Nonzero: storage ends right before an inaccessible page. */
    int32_t guarded;
    /* Nonzero: storage is guarded as above, and a prepare that retires a
     * string makes all of its storage inaccessible (reserved until
     * StandinReset), so that reading a retired string faults at once. */
    int32_t retire_inaccessible;
    /* Nonzero: a prepare on a live handle whose storage already has the
     * size needed keeps handle and storage as they are, neither reallocated
     * nor refilled, so that a benchmark measures the conversion alone. */
    int32_t reuse_storage;
} StandinBehaviour;

typedef enum StandinCallKind {
    STANDIN_CALL_PREPARE = 0,
    STANDIN_CALL_GET_BUFFER
} StandinCallKind;

typedef struct StandinCall {
    StandinCallKind kind;
    HostStringHandle *result_address; /* prepare: the address passed */
    HostStringHandle handle;          /* prepare: found at the address; get: passed */
    HostStringHandle new_handle;      /* prepare: stored at the address */
    int32_t length;                   /* prepare: asked for; get: reported */
    int32_t handle_known;             /* get: the handle named a live string */
} StandinCall;

/* Only the first STANDIN_RECORDED_CALLS calls are kept; all are counted. */
#define STANDIN_RECORDED_CALLS 1024

/* Drops every string and recorded call and restores exact behaviour. */
STANDIN_API void StandinReset(void);
STANDIN_API void StandinSetBehaviour(const StandinBehaviour *behaviour);
STANDIN_API int32_t StandinCallCount(void);
/* Copies recorded call `index` to *call; returns 0 when there is none. */
STANDIN_API int32_t StandinGetCall(int32_t index, StandinCall *call);
/* The next prepare that makes new storage puts it at `address` instead of
 * allocating it (and fills it as it fills any new storage). The caller
 * keeps that memory valid, with room for the storage, until StandinReset. */
STANDIN_API void StandinPlaceNextStorage(char *address);
/* A live string's storage and its size in bytes, or null for an unknown
 * handle. Not recorded as a call. */
STANDIN_API const char *StandinPeekString(HostStringHandle handle, int32_t *size);

#ifdef __cplusplus
}
#endif

#endif
