"""JSON read with the text span of every value, so a script can edit a file in place and keep its layout."""
import json


class Node:
    """A JSON value and where its text lies in the file."""

    def __init__(self, value, start, end):
        self.value, self.start, self.end = value, start, end


class SpanParser:
    """Reads JSON into plain values and, beside them, the text span of every value."""

    def __init__(self, text):
        self.text, self.i = text, 0
        self.dec = json.JSONDecoder()

    def ws(self):
        while self.i < len(self.text) and self.text[self.i] in " \t\r\n":
            self.i += 1

    def parse(self):
        self.ws()
        start, ch = self.i, self.text[self.i]
        if ch == "{":
            self.i += 1
            fields = {}
            self.ws()
            if self.text[self.i] == "}":
                self.i += 1
                return Node(fields, start, self.i)
            while True:
                self.ws()
                key, self.i = self.dec.raw_decode(self.text, self.i)
                self.ws()
                assert self.text[self.i] == ":"
                self.i += 1
                fields[key] = self.parse()
                self.ws()
                ch = self.text[self.i]
                self.i += 1
                if ch == "}":
                    return Node(fields, start, self.i)
        if ch == "[":
            self.i += 1
            items = []
            self.ws()
            if self.text[self.i] == "]":
                self.i += 1
                return Node(items, start, self.i)
            while True:
                items.append(self.parse())
                self.ws()
                ch = self.text[self.i]
                self.i += 1
                if ch == "]":
                    return Node(items, start, self.i)
        value, self.i = self.dec.raw_decode(self.text, self.i)
        return Node(value, start, self.i)


def plain(node):
    if isinstance(node.value, dict):
        return {k: plain(v) for k, v in node.value.items()}
    if isinstance(node.value, list):
        return [plain(v) for v in node.value]
    return node.value
