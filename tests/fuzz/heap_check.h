/* heap_check.h: the fuzz targets' heap consistency walk (see heap_check.c). */
#ifndef heap_check_h
#define heap_check_h

#ifdef __cplusplus
extern "C" {
#endif

struct lua_State;

/* aborts the process, naming the fault, when the heap is inconsistent */
void fuzz_check_heap(struct lua_State* L);

#ifdef __cplusplus
}
#endif

#endif
