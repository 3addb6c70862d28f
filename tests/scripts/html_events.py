#!/usr/bin/env python3
"""Parses an HTML file with Python's standard parser and prints what it finds, one event a
line: "S tag" for an element, "A name" for each of its attributes, "D text" for text (line
breaks as \\n, backslashes doubled). Exit status 2 when the file cannot be read."""
import html.parser
import sys


def quoted(text):
    return text.replace("\\", "\\\\").replace("\n", "\\n").replace("\r", "\\r")


class Events(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.lines = []

    def handle_starttag(self, tag, attrs):
        self.lines.append("S " + tag)
        for name, _ in attrs:
            self.lines.append("A " + name)

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)

    def handle_data(self, data):
        self.lines.append("D " + quoted(data))


def main():
    try:
        with open(sys.argv[1], encoding="utf-8", errors="strict") as f:
            text = f.read()
    except (OSError, UnicodeDecodeError, IndexError) as e:
        print(e, file=sys.stderr)
        return 2
    parser = Events()
    parser.feed(text)
    parser.close()
    sys.stdout.write("\n".join(parser.lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
