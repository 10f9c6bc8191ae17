"""Which characters a TrueType font draws, read from its cmap table (formats 4 and 12)."""
import struct


def coverage(path):
    with open(path, "rb") as f:
        data = f.read()
    num = struct.unpack(">H", data[4:6])[0]
    cmap = None
    for i in range(num):
        tag, _, off, _ = struct.unpack(">4sIII", data[12 + 16 * i: 28 + 16 * i])
        if tag == b"cmap":
            cmap = off
    if cmap is None:
        return set()
    chars = set()
    n = struct.unpack(">H", data[cmap + 2: cmap + 4])[0]
    for i in range(n):
        pid, eid, off = struct.unpack(">HHI", data[cmap + 4 + 8 * i: cmap + 12 + 8 * i])
        st = cmap + off
        fmt = struct.unpack(">H", data[st: st + 2])[0]
        if fmt == 4:
            segx2 = struct.unpack(">H", data[st + 6: st + 8])[0]
            seg = segx2 // 2
            ends = struct.unpack(f">{seg}H", data[st + 14: st + 14 + segx2])
            starts = struct.unpack(f">{seg}H", data[st + 16 + segx2: st + 16 + 2 * segx2])
            deltas = struct.unpack(f">{seg}h", data[st + 16 + 2 * segx2: st + 16 + 3 * segx2])
            ro_at = st + 16 + 3 * segx2
            ranges = struct.unpack(f">{seg}H", data[ro_at: ro_at + segx2])
            for k in range(seg):
                for c in range(starts[k], ends[k] + 1):
                    if c == 0xFFFF:
                        continue
                    if ranges[k] == 0:
                        g = (c + deltas[k]) & 0xFFFF
                    else:
                        at = ro_at + 2 * k + ranges[k] + 2 * (c - starts[k])
                        g = struct.unpack(">H", data[at: at + 2])[0]
                        g = (g + deltas[k]) & 0xFFFF if g else 0
                    if g:
                        chars.add(c)
        elif fmt == 12:
            groups = struct.unpack(">I", data[st + 12: st + 16])[0]
            for k in range(groups):
                a, b, g = struct.unpack(">III", data[st + 16 + 12 * k: st + 28 + 12 * k])
                chars.update(range(a, b + 1))
    return chars
