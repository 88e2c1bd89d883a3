// Writes the fuzzers' starting inputs.
//   seeds VECTORS NDR_DIR PACKETS_DIR
// NDR: every case of the vectors file in each encoding it gives, with the selector in front
// (targets.h), and the same message re-encoded in the encodings it does not give. Packets:
// a server's answers built by hand from the packet layouts.
#include <talloc.h>

#include <cctype>
#include <cstdio>
#include <stdexcept>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "fuzz/roundtrip.h"
#include "fuzz/targets.h"
#include "tests/ndr/json.h"

using Bytes = std::vector<uint8_t>;

namespace {

int unpacked = 0; // NDR seeds whose message unpacks as the fuzzer reads it

// Whether the fuzzer unpacks input `b` (a check of the selector and the drivers written).
bool unpacks(const Bytes& b) {
    fuzz::Job job;
    const uint8_t* message;
    size_t len;
    if (!fuzz::read_job(b.data(), b.size(), job, message, len))
        return false;
    TALLOC_CTX* ctx = talloc_new(nullptr);
    uint8_t* refused;
    bool ok = fuzz::unpack(ctx, job, message, len, job.partial, &refused) != nullptr;
    talloc_free(ctx);
    return ok;
}

void write(const std::string& dir, std::string name, const Bytes& b) {
    // A slash in a case's name would point into another directory, so it is replaced like other
    // odd characters: a/b c becomes a_b_c. The cast matters because isalnum is undefined for
    // negative chars.
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.')
            c = '_';
    std::ofstream f(dir + "/" + name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    if (!f)
        throw std::runtime_error("cannot write " + dir + "/" + name);
}

Bytes unhex(const std::string& h) {
    Bytes r;
    // 0aff gives the bytes 0a and ff; an odd last digit is dropped. A pair such as zz makes stoul
    // throw, which main reports.
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        r.push_back(uint8_t(std::stoul(h.substr(i, 2), nullptr, 16)));
    return r;
}

int type_index(const std::string& py_name) {
    auto types = fuzz::all_types();
    for (size_t i = 0; i < types.size(); i++)
        if (py_name == types[i]->py_name)
            return int(i);
    return -1;
}

// Selector and drivers for `job`, then the message.
Bytes input(int index, const fuzz::Job& job, const Bytes& message) {
    // The reverse of read_job, so the two must change together. The index takes one byte and the
    // request's length two, low byte first: 300 is written as 2c 01. read_job goes by the
    // selector, so SEL_AFTER_IN must be set there whenever after_in is. For a structure or an
    // input part driven is empty, and the message follows at once.
    Bytes b = {uint8_t(index), job.selector};
    if (job.after_in) {
        b.push_back(uint8_t(job.in.size()));
        b.push_back(uint8_t(job.in.size() >> 8));
        b.insert(b.end(), job.in.begin(), job.in.end());
    } else {
        for (uint64_t v : job.driven)
            for (unsigned k = 0; k < fuzz::kDriverBytes; k++)
                b.push_back(uint8_t(v >> (8 * k)));
    }
    b.insert(b.end(), message.begin(), message.end());
    return b;
}

// The member `key` of a vector's object, or null when it has none.
const json::Value* find(const json::Value& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

int ndr_seeds(const char* vectors, const std::string& dir) {
    std::ifstream in(vectors);
    if (!in) {
        std::cerr << "seeds: cannot read " << vectors << "\n";
        return 1;
    }
    static const char* const encodings[] = {"ndr", "ndr64", "bigendian"};
    std::vector<json::Value> cases;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            cases.push_back(json::parse(line));
    // The requests of each operation, by type index and encoding, to go before its answers.
    std::vector<std::pair<int, Bytes>> requests[3];
    // A first pass over the cases, so that an answer finds its request wherever the two stand in
    // the file. A request of an unknown type is kept under -1, which matches no answer, as cases
    // with that index are skipped below.
    for (const json::Value& c : cases) {
        const json::Value& d = c.at("direction");
        if (d.is_string() && json::text(d) == "in")
            for (int e = 0; e < 3; e++)
                if (const json::Value* hexed = find(c, encodings[e]))
                    requests[e].emplace_back(type_index(json::text(c.at("values").at("@"))),
                                             unhex(json::text(*hexed)));
    }
    int written = 0, skipped = 0;
    std::vector<bool> seeded(fuzz::all_types().size());
    for (const json::Value& c : cases) {
        const json::Value& values = c.at("values");
        int index = type_index(json::text(values.at("@")));
        // Counted and passed over, since read_job would not take an input for these types.
        if (index < 0 || !fuzz::fuzzable(fuzz::all_types()[size_t(index)])) {
            skipped++;
            continue;
        }
        const kelta::Type* t = fuzz::all_types()[size_t(index)];
        seeded[size_t(index)] = true;
        const json::Value& dir_v = c.at("direction");
        int direction = dir_v.is_null() ? 0 : json::text(dir_v) == "in" ? NDR_IN : NDR_OUT;
        std::vector<uint64_t> driven;
        // Every driver gets a value, 0 when the case has no integer for it, because read_job takes
        // a fixed number of them. A dot in a member's name is looked up as an underscore: a.b as
        // a_b.
        if (direction == NDR_OUT)
            for (const kelta::Member* m : fuzz::drivers(t)) {
                std::string key = m->name;
                for (char& ch : key)
                    if (ch == '.')
                        ch = '_';
                const json::Value* v = find(values, key.c_str());
                driven.push_back(v && v->is_number_integer() ? json::bits(*v) : 0);
            }
        uint8_t part = direction == NDR_OUT ? fuzz::SEL_OUT : 0;
        // Indexed by the encoding number that goes into the selector. The vectors name only 0 to
        // 2, so the fourth is reached only by packing again below.
        bool have[4] = {};
        Bytes message[4];
        for (uint8_t e = 0; e < 3; e++) {
            const json::Value* hexed = find(c, encodings[e]);
            if (!hexed)
                continue;
            uint8_t enc = e == 0 ? 0 : e == 1 ? 1 : 2;
            have[enc] = true;
            message[enc] = unhex(json::text(*hexed));
            fuzz::Job job{t,     direction, fuzz::encoding_flags(enc), false, driven, uint8_t(enc | part),
                          false, {}};
            Bytes b = input(index, job, message[enc]);
            write(dir, std::to_string(index) + "-" + json::text(c.at("name")) + "-" + encodings[e], b);
            written++;
            if (unpacks(b))
                unpacked++;
            else
                std::cerr << "seeds: " << json::text(c.at("name")) << " " << encodings[e]
                          << " does not unpack\n";
            // An answer after each request of the same operation.
            int k = 0;
            // Requests are paired by type and encoding, and k numbers them within one encoding:
            // case x of type 7 with two requests gives 7-x-after-in0-ndr and 7-x-after-in1-ndr.
            for (const auto& [i, request] : requests[e]) {
                if (direction != NDR_OUT || i != index)
                    continue;
                fuzz::Job after = job;
                after.selector |= fuzz::SEL_AFTER_IN;
                after.after_in = true;
                after.in = request;
                write(dir,
                      std::to_string(index) + "-" + json::text(c.at("name")) + "-after-in" +
                          std::to_string(k++) + "-" + encodings[e],
                      input(index, after, message[enc]));
                written++;
                unpacked += unpacks(input(index, after, message[enc]));
            }
        }
        // The encodings the case lacks: its message unpacked and packed again in them.
        for (uint8_t from = 0; from < 4; from++) {
            if (!have[from])
                continue;
            TALLOC_CTX* ctx = talloc_new(nullptr);
            fuzz::Job src{t,     direction, fuzz::encoding_flags(from), false, driven, uint8_t(from | part),
                          false, {}};
            uint8_t* refused;
            uint8_t* rec =
                fuzz::unpack(ctx, src, message[from].data(), message[from].size(), false, &refused);
            for (uint8_t to = 0; rec && to < 4; to++) {
                if (have[to])
                    continue;
                fuzz::Job dst{t,     direction, fuzz::encoding_flags(to), false, driven, uint8_t(to | part),
                              false, {}};
                Bytes b;
                if (fuzz::pack(ctx, dst, rec, &b)) {
                    have[to] = true;
                    Bytes in = input(index, dst, b);
                    write(dir,
                          std::to_string(index) + "-" + json::text(c.at("name")) + "-" +
                              fuzz::encoding_name(to),
                          in);
                    written++;
                    unpacked += unpacks(in);
                }
            }
            talloc_free(ctx);
            break;
        }
    }
    for (size_t i = 0; i < seeded.size(); i++)
        if (!seeded[i] && fuzz::fuzzable(fuzz::all_types()[i]))
            std::cout << "seeds: no vector for " << fuzz::all_types()[i]->name << " (" << i << ")\n";
    std::cout << "seeds: " << written << " NDR inputs, " << unpacked << " of which unpack (" << skipped
              << " cases of types not fuzzed)\n";
    return 0;
}

// ---- packets ---------------------------------------------------------------------------------

struct Out {
    explicit Out(bool big_endian = false) : big(big_endian) {}
    bool big;
    Bytes b;
    Out& u8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Out& u16(uint16_t v) {
        return big ? u8(uint8_t(v >> 8)).u8(uint8_t(v)) : u8(uint8_t(v)).u8(uint8_t(v >> 8));
    }
    // Built from two u16 halves whose order also follows big: 0x12345678 gives 78 56 34 12, or 12
    // 34 56 78 when big is set.
    Out& u32(uint32_t v) {
        return big ? u16(uint16_t(v >> 16)).u16(uint16_t(v)) : u16(uint16_t(v)).u16(uint16_t(v >> 16));
    }
    Out& raw(const Bytes& x) {
        b.insert(b.end(), x.begin(), x.end());
        return *this;
    }
    // A syntax: GUID fields in this order, then the version.
    Out& syntax(uint32_t a, uint16_t b2, uint16_t c, const Bytes& rest, uint32_t version) {
        // Comes to 20 bytes when rest holds 8. Only the integers follow the byte order; rest is
        // written as it stands.
        return u32(a).u16(b2).u16(c).raw(rest).u32(version);
    }
    Out& ndr() {
        return syntax(0x8a885d04, 0x1ceb, 0x11c9, {0x9f, 0xe8, 0x08, 0x00, 0x2b, 0x10, 0x48, 0x60}, 2);
    }
};

// The length field counts the 16-byte header as well as the body, so a body may hold at most 65519
// bytes. The four raw bytes are the data representation, whose first byte tells the reader the
// order of the integers: 0x10 for little-endian, 0 for big-endian.
Bytes packet(uint8_t type, uint8_t flags, uint32_t call_id, const Bytes& body, bool big) {
    Out o{big};
    o.u8(5).u8(0).u8(type).u8(flags).raw(big ? Bytes{0, 0, 0, 0} : Bytes{0x10, 0, 0, 0});
    return o.u16(uint16_t(16 + body.size())).u16(0).u32(call_id).raw(body).b;
}

Bytes bind_ack(bool big, uint16_t result, const std::string& address) {
    Out o{big};
    o.u16(5840).u16(5840).u32(0x12345).u16(uint16_t(address.size() + 1));
    o.raw(Bytes(address.begin(), address.end())).u8(0);
    // Padding is counted from the start of the packet, hence the 16 for a header that is not there
    // yet. With 135 as the address, 16 + 14 = 30, so two zeros follow; with an empty address it is
    // 27, so one.
    while ((16 + o.b.size()) % 4)
        o.u8(0);
    o.u8(1).raw({0, 0, 0}).u16(result).u16(result ? 2 : 0).ndr();
    return packet(12, 3, 1, o.b, big);
}

// Call 2 is the one the packet fuzzer reassembles; the 8 bytes before the stub begin with the
// stub's length.
Bytes response(uint8_t flags, const Bytes& stub, bool big, uint32_t call_id = 2) {
    return packet(2, flags, call_id, Out{big}.u32(uint32_t(stub.size())).u16(0).u16(0).raw(stub).b, big);
}

// A tower naming TCP port `port` (floors: interface, NDR, connection, TCP, IP).
Bytes tower(uint16_t port) {
    // Little-endian whatever the order of the answer around it, because towers are read that way;
    // the port alone has its high byte first, so 49152 goes out as c0 00.
    Out t;
    t.u16(5);
    for (int i = 0; i < 2; i++) {
        t.u16(19).u8(0x0D);
        if (i == 0)
            t.syntax(0x12345678, 0x1234, 0xabcd, {0xef, 0x00, 0x01, 0x23, 0x45, 0x67, 0xcf, 0xfb}, 1);
        else
            t.syntax(0x8a885d04, 0x1ceb, 0x11c9, {0x9f, 0xe8, 0x08, 0x00, 0x2b, 0x10, 0x48, 0x60}, 2);
        // The floor announced 19 bytes, but the protocol byte and syntax() come to 21; the two
        // dropped are the zero high half of the little-endian version.
        t.b.resize(t.b.size() - 2); // the version is 2 bytes here
        t.u16(2).u16(0);
    }
    t.u16(1).u8(0x0B).u16(2).u16(0);
    t.u16(1).u8(0x07).u16(2).u8(uint8_t(port >> 8)).u8(uint8_t(port));
    t.u16(1).u8(0x09).u16(4).raw({127, 0, 0, 1});
    return t.b;
}

// The mapper's answer: the handle, the towers (null pointers for empty entries), the status.
Bytes map_answer(bool big, const std::vector<Bytes>& towers, uint32_t status) {
    Out o{big};
    o.raw(Bytes(20, 0)).u32(uint32_t(towers.size()));
    o.u32(uint32_t(towers.size())).u32(0).u32(uint32_t(towers.size()));
    uint32_t ref = 0x20000;
    // The pointers come first, then the towers in the same order. An empty entry gets 0 here and
    // is passed over in the second loop, so both loops must agree on what is empty. The other
    // pointers count up from 0x20004.
    for (const Bytes& t : towers)
        o.u32(t.empty() ? 0 : (ref += 4));
    for (const Bytes& t : towers) {
        if (t.empty())
            continue;
        while (o.b.size() % 4)
            o.u8(0);
        o.u32(uint32_t(t.size())).u32(uint32_t(t.size())).raw(t);
    }
    // A single 75-byte tower ends at offset 123, so one zero goes before the status.
    while (o.b.size() % 4)
        o.u8(0);
    return o.u32(status).b;
}

Bytes with_mode(uint8_t mode, const Bytes& b) {
    Bytes r = {mode};
    r.insert(r.end(), b.begin(), b.end());
    return r;
}

int packet_seeds(const std::string& dir) {
    int n = 0;
    auto put = [&](const std::string& name, uint8_t mode, const Bytes& b) {
        write(dir, name, with_mode(mode, b));
        n++;
    };
    for (bool big : {false, true}) {
        std::string order = big ? "-be" : "-le";
        put("bind-ack" + order, 0, bind_ack(big, 0, "135"));
        put("bind-ack-refused" + order, 0, bind_ack(big, 2, ""));
        put("bind-nak" + order, 0, packet(13, 3, 1, Out{big}.u16(4).b, big));
        Bytes answer = map_answer(big, {tower(49152)}, 0);
        // Both 2 and 5 leave 2 when divided by 3 and so pick the mapper's answer; 5 also has bit 2
        // set, for big-endian.
        put("map-answer" + order, big ? 5 : 2, answer);
        // A null entry, then a tower with port 0, which does not count as found, so the port to be
        // read is 1024.
        put("map-answer-two" + order, big ? 5 : 2, map_answer(big, {{}, tower(0), tower(1024)}, 0));
        put("map-answer-none" + order, big ? 5 : 2, map_answer(big, {}, 0x16c9a0d6));
        put("response-one" + order, 1, response(3, answer, big));
        // The same answer in fragments of 16 bytes (a multiple of 8), then the rest.
        Bytes frags;
        // Flag 1 marks the first fragment and 2 the last. The answer is 128 bytes long, so it
        // makes eight fragments: flags 1, then six times 0, then 2.
        for (size_t at = 0; at < answer.size(); at += 16) {
            size_t n2 = std::min<size_t>(16, answer.size() - at);
            uint8_t flags = uint8_t((at == 0 ? 1 : 0) | (at + n2 == answer.size() ? 2 : 0));
            Bytes part(answer.begin() + long(at), answer.begin() + long(at + n2));
            Bytes p = response(flags, part, big);
            frags.insert(frags.end(), p.begin(), p.end());
        }
        put("response-fragments" + order, 1, frags);
        put("fault" + order, 1, packet(3, 3, 2, Out{big}.u32(0).u16(0).u16(0).u32(0x1C010002).u32(0).b, big));
    }
    std::cout << "seeds: " << n << " packet inputs\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: seeds VECTORS NDR_DIR PACKETS_DIR\n";
        return 2;
    }
    try {
        // The packets are written only when ndr_seeds returns 0. The result is 0 or 1, while a
        // wrong number of arguments gives 2.
        return ndr_seeds(argv[1], argv[2]) || packet_seeds(argv[3]);
    } catch (const std::exception& e) {
        std::cerr << "seeds: " << e.what() << "\n";
        return 1;
    }
}
