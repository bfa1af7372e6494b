"""Placeholder for the reference engine: it only reports that it is not built yet."""
import sys

if __name__ == "__main__":
    print("refengine: not built yet", file=sys.stderr)
    sys.exit(1)
