#!/usr/bin/python3
"""Writes an XKB symbols file that puts every non-ASCII character of the text read from standard
input on a key of its own, on key codes that carry only multimedia keys in the usual evdev map.

xdotool can type a character that no key carries only by binding it to a spare key for the
moment of the stroke; the program may read the key map after that binding is undone and see the
wrong character. With every character on a key of its own beforehand, a typed Chinese text
reaches the widgets exactly as an input method would hand it over.
"""
import sys

# Key codes 147..255 that the evdev map gives only to multimedia keys; the gaps are the codes it
# leaves for modifiers and the few keys that have other uses, and 191..202 (F13 to F24), on
# which keystrokes were now and then lost when the machine was busy.
SKIP = {149, 154, 168, 178, 183, 184, 203, 204, 205, 206, 207, 217, 219, 222, 230, 248} | set(range(191, 203))
CODES = [code for code in range(147, 256) if code not in SKIP]
LEVELS = 2  # plain and with Shift


def main() -> int:
    text = sys.stdin.read()
    chars = sorted({c for c in text if ord(c) > 0x7E})
    if len(chars) > len(CODES) * LEVELS:
        print(f"make_keymap: {len(chars)} distinct characters, room for {len(CODES) * LEVELS}", file=sys.stderr)
        return 1
    print("default partial alphanumeric_keys")
    print('xkb_symbols "typing" {')
    for i in range(0, len(chars), LEVELS):
        group = chars[i : i + LEVELS]
        kind = "TWO_LEVEL" if len(group) == 2 else "ONE_LEVEL"
        syms = ", ".join(f"U{ord(c):04X}" for c in group)
        print(f'    key <I{CODES[i // LEVELS]}> {{ type = "{kind}", [ {syms} ] }};')
    print("};")
    return 0


if __name__ == "__main__":
    sys.exit(main())
