/*
** A consistency walk over a state's whole heap, for the fuzz targets: every
** object the collector knows carries a type tag of its list and a valid
** colour, and every value stored in one (table slots, stack slots below the
** top, upvalues, constants, metatables) carries a valid tag and, when it
** names an object, that object's own tag and a live colour; a number's
** kept bits are 0 or its own. A register the virtual machine misread as
** another type leaves such a value behind, so the walk stops the run where
** AddressSanitizer sees nothing wrong.
*/

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "heap_check.h"

#include "lua.h"

#include "lfunc.h"
#include "lgc.h"
#include "lobject.h"
#include "lstate.h"
#include "lstring.h"
#include "ltable.h"


#define MARKBITS \
  (bitmask(WHITE0BIT) | bitmask(WHITE1BIT) | bitmask(BLACKBIT) | \
   bitmask(FINALIZEDBIT) | bitmask(VALUEWEAKBIT) | bitmask(FIXEDBIT) | \
   bitmask(SFIXEDBIT))


static void fail (const char *what, int tag) {
  fprintf(stderr, "heap check: %s (tag %d)\n", what, tag);
  abort();
}


/* only a sweep under way leaves dead objects in the lists */
static int sweeping (global_State *g) {
  return g->gcstate == GCSsweepstring || g->gcstate == GCSsweep;
}


/* whether `ts' is in the string table: a live string always is */
static int interned (global_State *g, TString *ts) {
  stringtable *tb = &g->strt;
  lu_int32 mask = tb->nslot - 1;
  lu_int32 i;
  for (i = ts->tsv.hash & mask; tb->slot[i] != NULL; i = (i + 1) & mask)
    if (tb->slot[i] == ts) return 1;
  return 0;
}


static void checkobject (global_State *g, GCObject *o, int tag) {
  if (o == NULL) fail("null object", tag);
  if (o->gch.tt != tag) fail("object of another type", o->gch.tt);
  if (o->gch.marked & ~MARKBITS) fail("colour bits", o->gch.marked);
  if (tag == LUA_TSTRING) {  /* its colour is in the string table's marks */
    if (!interned(g, rawgco2ts(o))) fail("string not in the string table", tag);
  }
  else if (isdead(g, o)) fail("dead object in use", tag);
}


/* the 32 bits a bitwise operator takes from `n' */
static lu_int32 bitsof (lua_Number n) {
  return fabs(n) < 9223372036854775808.0 ?
         (lu_int32)(unsigned long long)(long long)n : 0;
}


static void checkvalue (global_State *g, const TValue *v) {
  int tag = ttype(v);
  if (tag < LUA_TNIL || tag > LUA_TTHREAD) fail("value tag", tag);
  if (iscollectable(v)) checkobject(g, gcvalue(v), tag);
  else if (tag == LUA_TBOOLEAN && bvalue(v) != 0 && bvalue(v) != 1)
    fail("boolean neither true nor false", bvalue(v));
#if defined(LUAI_BITSCACHE)
  /* a number keeps no bits or its own */
  else if (tag == LUA_TNUMBER && v->bits != 0 && v->bits != bitsof(nvalue(v)))
    fail("a number's kept bits are another number's", (int)(v->bits & 0x7fffffff));
#endif
}


static void checkoptobject (global_State *g, void *o, int tag) {
  if (o != NULL) checkobject(g, obj2gco(o), tag);
}


static void checktable (global_State *g, Table *h) {
  int i;
  checkoptobject(g, h->metatable, LUA_TTABLE);
  for (i = 0; i < h->sizearray; i++) checkvalue(g, &h->array[i]);
  for (i = 0; i < sizenode(h); i++) {
    Node *n = gnode(h, i);
    if (ttype(gkey(n)) != LUA_TDEADKEY) {
      checkvalue(g, key2tval(n));
      if (!ttisnil(gval(n)) && ttisnil(key2tval(n))) fail("value under a nil key", 0);
    }
    checkvalue(g, gval(n));
  }
}


static void checkproto (global_State *g, Proto *f) {
  int i;
  checkoptobject(g, f->source, LUA_TSTRING);
  for (i = 0; i < f->sizek; i++) checkvalue(g, &f->k[i]);
  for (i = 0; i < f->sizep; i++)  /* a function being loaded or compiled has gaps */
    checkoptobject(g, f->p[i], LUA_TPROTO);
  for (i = 0; i < f->sizeupvalues; i++) checkoptobject(g, f->upvalues[i], LUA_TSTRING);
  for (i = 0; i < f->sizelocvars; i++) checkoptobject(g, f->locvars[i].varname, LUA_TSTRING);
}


static void checkclosure (global_State *g, Closure *cl) {
  int i;
  checkobject(g, obj2gco(cl->c.env), LUA_TTABLE);
  if (cl->c.isC) {
    for (i = 0; i < cl->c.nupvalues; i++) checkvalue(g, &cl->c.upvalue[i]);
  }
  else {
    checkobject(g, obj2gco(cl->l.p), LUA_TPROTO);
    if (cl->l.nupvalues != cl->l.p->nups) fail("upvalue count", cl->l.nupvalues);
    for (i = 0; i < cl->l.nupvalues; i++) {
      UpVal *uv = cl->l.upvals[i];
      if (uv == NULL) fail("missing upvalue", i);
      if (uv->tt != LUA_TUPVAL) fail("upvalue of another type", uv->tt);
      checkvalue(g, uv->v);
    }
  }
}


static void checkthread (global_State *g, lua_State *L1) {
  StkId o;
  CallInfo *ci;
  if (L1->top < L1->stack || L1->top > L1->stack_last) fail("stack top", 0);
  for (o = L1->stack; o < L1->top; o++) checkvalue(g, o);
  for (ci = L1->base_ci; ci <= L1->ci; ci++) {
    if (ci->base < L1->stack || ci->top > L1->stack_last + EXTRA_STACK ||
        ci->func >= ci->base)
      fail("call frame outside the stack", (int)(ci - L1->base_ci));
  }
  checkvalue(g, gt(L1));
}


static void checkobjects (global_State *g, GCObject *o, GCObject *end) {
  for (; o != end; o = o->gch.next) {
    int tag = o->gch.tt;
    if (o->gch.marked & ~MARKBITS) fail("colour bits", o->gch.marked);
    if (isdead(g, o)) {  /* garbage: what it refers to may be freed already */
      if (!sweeping(g)) fail("dead object listed", tag);
      continue;
    }
    switch (tag) {
      case LUA_TTABLE: checktable(g, gco2h(o)); break;
      case LUA_TFUNCTION: checkclosure(g, gco2cl(o)); break;
      case LUA_TTHREAD: checkthread(g, gco2th(o)); break;
      case LUA_TPROTO: checkproto(g, gco2p(o)); break;
      case LUA_TUPVAL: checkvalue(g, gco2uv(o)->v); break;
      case LUA_TUSERDATA: {
        Udata *u = rawgco2u(o);
        checkoptobject(g, u->uv.metatable, LUA_TTABLE);
        checkobject(g, obj2gco(u->uv.env), LUA_TTABLE);
        break;
      }
      default: fail("object of no known type", tag);
    }
  }
}


/* every string in the table has its start bit, and no other bit is set */
static void checkstarts (global_State *g) {
  stringtable *tb = &g->strt;
  lu_int32 k, started = 0;
  int i;
  for (k = 0; k < tb->nslot; k++) {
    TString *s = tb->slot[k];
    unsigned int b;
    if (s == NULL) continue;
    if (s->tsv.tt != LUA_TSTRING) fail("string table entry", s->tsv.tt);
    if (s->tsv.hash != tb->slothash[k]) fail("string table hash", s->tsv.tt);
    b = strbit(s);
    if (!(startsof(luaS_marksof(tb, s))[b / STRWORDBITS] & strwordbit(b)))
      fail("string without its start bit", s->tsv.tt);
  }
  for (i = 0; i < tb->sizemarks; i++) {
    size_t w;
    if (tb->marks[i].chunk == 0) continue;
    for (w = 0; w < STRCHUNKWORDS; w++) {
      lu_mem bits = startsof(&tb->marks[i])[w];
      for (; bits != 0; bits &= bits - 1) started++;
    }
  }
  if (started != tb->nuse) fail("start bits of no string", LUA_TSTRING);
}


void fuzz_check_heap (lua_State *L) {
  global_State *g = G(L);
  int i;
  checkstarts(g);
  checkvalue(g, registry(L));
  checkthread(g, g->mainthread);
  checkobjects(g, g->rootgc, NULL);  /* userdata follow the main thread */
  for (i = 0; i < NUM_TAGS; i++) checkoptobject(g, g->mt[i], LUA_TTABLE);
}
