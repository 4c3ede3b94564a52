/*
 * Makes a few seed-driven edits to a precompiled Lua chunk in place. A bounds-checked reader first
 * walks the chunk and records where each function's header bytes and instructions lie; if that
 * walk fails, nothing is written. Each edit then picks one recorded function and alters a header
 * byte or an instruction word. The lengths and counts the reader steps by are left as they were,
 * so the recorded offsets stay valid from one edit to the next.
 */
#include "chunk_mutator.h"

#include <cstring>
#include <vector>

namespace chunk_mutator {
namespace {

// Where one function's parts lie in the chunk.
struct Function {
    size_t header;  // nups, numparams, is_vararg, maxstacksize
    size_t code;
    unsigned ncode;
    unsigned nconstants;
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool parse(std::vector<Function>* out) {
        // The 12-byte header must declare 4-byte int, size_t and instructions, because the reads
        // below assume those widths.
        if (size_ < 12 || data_[0] != 0x1B || data_[7] != 4 || data_[8] != 4 || data_[9] != 4)
            return false;
        pos_ = 12;
        return function(out, 0);
    }

private:
    bool skip(size_t n) {
        // pos_ never passes size_, so this subtraction cannot wrap, whereas pos_ + n could for a
        // huge n.
        if (n > size_ - pos_)
            return false;
        pos_ += n;
        return true;
    }
    bool uint(unsigned* v) {
        if (size_ - pos_ < 4)
            return false;
        *v = data_[pos_] | data_[pos_ + 1] << 8 | data_[pos_ + 2] << 16 | static_cast<unsigned>(data_[pos_ + 3]) << 24;
        pos_ += 4;
        return true;
    }
    bool string() {
        unsigned n;
        return uint(&n) && skip(n);
    }
    // Reads one function and, recursively, those nested in it. A function is recorded once its
    // constants are read, so parents precede children, and a later failure leaves entries in out
    // that the caller must ignore.
    bool function(std::vector<Function>* out, int depth) {
        // Bounds the recursion, since the nesting comes from the input.
        if (depth > 50)
            return false;
        Function f;
        unsigned n;
        if (!string() || !skip(8))
            return false;
        f.header = pos_;
        if (!skip(4) || !uint(&f.ncode))
            return false;
        f.code = pos_;
        // Dividing the bytes left avoids overflow in 4 * ncode: with 10 bytes left, at most 2
        // instructions are accepted.
        if (f.ncode > (size_ - pos_) / 4 || !skip(4 * size_t{f.ncode}) || !uint(&f.nconstants))
            return false;
        for (unsigned k = 0; k < f.nconstants; k++) {
            if (!skip(1))
                return false;
            // skip(1) has just consumed the type tag, so it lies one byte back.
            switch (data_[pos_ - 1]) {
            case 0:
                break;
            case 1:
                if (!skip(1))
                    return false;
                break;
            case 3:
                if (!skip(8))
                    return false;
                break;
            case 4:
                if (!string())
                    return false;
                break;
            default:
                return false;
            }
        }
        out->push_back(f);
        if (!uint(&n))
            return false;
        for (unsigned k = 0; k < n; k++)
            if (!function(out, depth + 1))
                return false;
        if (!uint(&n) || n > (size_ - pos_) / 4 || !skip(4 * size_t{n}))  // line info
            return false;
        if (!uint(&n))
            return false;
        for (unsigned k = 0; k < n; k++)  // locals
            if (!string() || !skip(8))
                return false;
        if (!uint(&n))
            return false;
        for (unsigned k = 0; k < n; k++)  // upvalue names
            if (!string())
                return false;
        return true;
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

class Random {
public:
    explicit Random(unsigned seed) : state_(seed * 2654435761u + 1) {}
    unsigned next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // A range of 0 yields 0 without advancing the state.
    unsigned below(unsigned n) { return n == 0 ? 0 : next() % n; }

private:
    unsigned state_;
};

// Instruction fields as the virtual machine reads them.
const int kOpcodes = 44;
const unsigned kBias = 131071;
enum {
    kMove = 0,
    kGetUpval = 4,
    kJmp = 22,
    kCall = 28,
    kTailCall = 29,
    kReturn = 30,
    kForLoop = 31,
    kForPrep = 32,
    kTForLoop = 33,
    kClose = 35,
    kClosure = 36,
    kVararg = 43
};

unsigned op_of(uint32_t w) { return w & 63; }
unsigned a_of(uint32_t w) { return (w >> 6) & 255; }
unsigned c_of(uint32_t w) { return (w >> 14) & 511; }
unsigned b_of(uint32_t w) { return w >> 23; }
// Each field is masked to its width, so out-of-range values wrap instead of spilling into a
// neighbour: a B of 0 less 1 becomes 511.
uint32_t abc(unsigned op, unsigned a, unsigned b, unsigned c) {
    return (op & 63) | (a & 255) << 6 | (c & 511) << 14 | (b & 511) << 23;
}
// The signed offset takes the 18 bits that B and C otherwise share, stored with kBias added: -1 is
// stored as 131070.
uint32_t asbx(unsigned op, unsigned a, long sbx) {
    return (op & 63) | (a & 255) << 6 | (static_cast<uint32_t>(sbx + kBias) & 0x3FFFF) << 14;
}
bool is_jump(unsigned op) { return op == kJmp || op == kForLoop || op == kForPrep; }

uint32_t load_word(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
void store_word(uint8_t* p, uint32_t w) {
    for (int k = 0; k < 4; k++)
        p[k] = static_cast<uint8_t>(w >> (8 * k));
}

// A register near those the function uses, or a constant now and then.
unsigned operand(Random& r, unsigned stack, unsigned nconstants, bool constants) {
    // 256 is the bit that marks a constant. With 3 constants the result is 256 to 259, the last
    // being one past the end.
    if (constants && nconstants > 0 && r.below(4) == 0)
        return 256 + r.below(nconstants + 1);
    // With a stack of 5 this gives 0 to 6, so two of the choices lie just outside the frame.
    return r.below(stack + 2);
}

// f must come from a successful parse of this same buffer, as its offsets are used here without
// further checks.
void mutate_one(uint8_t* data, const Function& f, Random& r) {
    uint8_t* header = data + f.header;
    unsigned stack = header[3];
    if (r.below(16) == 0) {  // the function's shape
        unsigned k = r.below(4);
        // One time in three any byte value, otherwise a shift of -2 to +2 that wraps modulo 256.
        header[k] = static_cast<uint8_t>(r.below(3) == 0 ? r.below(256) : header[k] + r.below(5) - 2);
        return;
    }
    // Without instructions, pc would be 0 and the store would hit the bytes after the code.
    if (f.ncode == 0)
        return;
    unsigned pc = r.below(f.ncode);
    uint8_t* at = data + f.code + 4 * size_t{pc};
    uint32_t w = load_word(at);
    unsigned op = op_of(w), a = a_of(w), b = b_of(w), c = c_of(w);
    switch (r.below(10)) {
    case 0:  // another opcode, same operands
        w = (w & ~63u) | r.below(kOpcodes);
        break;
    case 1:
        w = abc(op, operand(r, stack, 0, false), b, c);
        break;
    case 2:
        // In a jump, B and C together hold the offset, so the word is left alone here.
        w = is_jump(op) ? w : abc(op, a, operand(r, stack, f.nconstants, true), c);
        break;
    case 3:
        w = is_jump(op) ? w : abc(op, a, b, operand(r, stack, f.nconstants, true));
        break;
    case 4: {  // a jump to anywhere in the function
        // Offsets count from the following instruction: from pc 10 to target 4 is -7. A target
        // equal to ncode is one past the last instruction.
        long target = r.below(f.ncode + 1);
        w = asbx(is_jump(op) ? op : kJmp, a, target - pc - 1);
        break;
    }
    case 5: {  // a call whose frame starts elsewhere
        unsigned call = r.below(3) == 0 ? kTailCall : kCall;
        // B and C run from 0 to 3; 0 means an open count, where the values extend to the stack
        // top.
        w = abc(call, operand(r, stack, 0, false), r.below(4), r.below(4));
        break;
    }
    case 6: {  // a closure capturing another register
        // Searches forward from pc for a CLOSURE followed by a capture pseudo-instruction and
        // redirects the store to that one. If none is found, the original word is written back
        // unchanged.
        for (unsigned k = pc; k + 1 < f.ncode; k++) {
            uint8_t* next = data + f.code + 4 * size_t{k + 1};
            unsigned pseudo = op_of(load_word(next));
            if (op_of(load_word(data + f.code + 4 * size_t{k})) == kClosure &&
                (pseudo == kMove || pseudo == kGetUpval)) {
                at = next;
                w = abc(kMove, 0, r.below(stack + 1), 0);
                break;
            }
        }
        break;
    }
    case 7: {  // a copy of another instruction of the function
        w = load_word(data + f.code + 4 * size_t{r.below(f.ncode)});
        break;
    }
    case 8: {  // CLOSE, RETURN, VARARG or a generic for on a near register
        static const unsigned ops[] = {kClose, kReturn, kVararg, kTForLoop};
        unsigned o = ops[r.below(4)];
        w = abc(o, operand(r, stack, 0, false), r.below(3), o == kTForLoop ? r.below(3) : 0);
        break;
    }
    default:  // a small change to one field
        switch (r.below(3)) {
        case 0:
            // The +1 or -1 may wrap, which abc masks. In a jump, a step in C moves the target by 1
            // and a step in B by 512.
            w = abc(op, a + r.below(3) - 1, b, c);
            break;
        case 1:
            w = abc(op, a, b + r.below(3) - 1, c);
            break;
        default:
            w = abc(op, a, b, c + r.below(3) - 1);
            break;
        }
        break;
    }
    store_word(at, w);
}

}  // namespace

bool mutate(uint8_t* data, size_t size, unsigned seed) {
    std::vector<Function> functions;
    Reader reader(data, size);
    if (!reader.parse(&functions) || functions.empty())
        return false;
    Random r(seed);
    // Edits may land on the same function or instruction, so a later one can overwrite an earlier
    // one.
    unsigned changes = 1 + r.below(3);
    for (unsigned k = 0; k < changes; k++)
        mutate_one(data, functions[r.below(static_cast<unsigned>(functions.size()))], r);
    return true;
}

}  // namespace chunk_mutator
