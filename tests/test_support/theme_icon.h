// A Python program that writes a 48x48 PNG to the path given as its
// argument: a size of the icon theme's, as a package's or a menu entry's
// icon must be.
#pragma once

namespace kvx::test {

inline constexpr char kMakeThemeIcon[] = R"(import struct, sys, zlib
n = 48
raw = b''.join(b'\x00' + b'\x30\x60\x90\xff' * n for _ in range(n))
chunk = lambda t, d: struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))
open(sys.argv[1], 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', n, n, 8, 6, 0, 0, 0))
    + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
)";

}  // namespace kvx::test
