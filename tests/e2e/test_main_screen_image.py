"""The README's picture of the main screen, made from the real program: the
binary started in tmux, its screen read cell by cell with
its colours, and drawn as a PNG (the 16 PC colours, DejaVu Sans Mono drawn
without smoothing, so that the same packages give the same bytes). The
test fails when the screen no longer looks as the committed picture shows;
DIALGUARD_UPDATE_PICTURES=1 writes the new picture instead.

Run: python3 tests/e2e/test_main_screen_image.py path/to/dialguard
"""

import io
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import DialguardSession  # noqa: E402

try:
    from PIL import Image, ImageDraw, ImageFont
except ImportError:
    # python3-pil serves another interpreter of the same minor version
    # (a pyenv one ahead on the PATH) as well.
    sys.path.append("/usr/lib/python3/dist-packages")
    from PIL import Image, ImageDraw, ImageFont

BINARY = None
PICTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "images",
                       "main-screen.png")
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"
CELL_WIDTH, CELL_HEIGHT, FONT_SIZE = 10, 20, 16
# The PC's 16 colours, DOS order.
PALETTE = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
           (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
           (255, 85, 255), (255, 255, 85), (255, 255, 255)]


def picture_of(screen):
    """The screen's cells drawn as an image, each cell CELL_WIDTH x CELL_HEIGHT."""
    image = Image.new("RGB", (screen.columns * CELL_WIDTH, screen.rows * CELL_HEIGHT), PALETTE[0])
    draw = ImageDraw.Draw(image)
    draw.fontmode = "1"  # no smoothing: pixels that depend on nothing but the font
    regular = ImageFont.truetype(FONT, FONT_SIZE)
    bold = ImageFont.truetype(FONT_BOLD, FONT_SIZE)
    for row in range(screen.rows):
        for column in range(screen.columns):
            cell = screen.cell(row + 1, column + 1)
            left, top = column * CELL_WIDTH, row * CELL_HEIGHT
            draw.rectangle([left, top, left + CELL_WIDTH - 1, top + CELL_HEIGHT - 1], fill=PALETTE[cell.bg % 16])
            if cell.char != " ":
                font = bold if cell.fg >= 8 else regular
                draw.text((left, top + 1), cell.char, font=font, fill=PALETTE[cell.fg % 16])
    return image


def png_bytes(image):
    out = io.BytesIO()
    image.save(out, format="PNG", optimize=True)
    return out.getvalue()


class MainScreenPicture(unittest.TestCase):
    def test_the_readme_picture_is_the_main_screen_as_the_program_draws_it(self):
        with DialguardSession(BINARY) as session:
            screen = session.wait_for("[DIALGUARD]>")
            drawn = png_bytes(picture_of(screen))
        if os.environ.get("DIALGUARD_UPDATE_PICTURES") == "1":
            os.makedirs(os.path.dirname(PICTURE), exist_ok=True)
            with open(PICTURE, "wb") as f:
                f.write(drawn)
        with open(PICTURE, "rb") as f:
            committed = f.read()
        self.assertTrue(committed == drawn,
                        "the main screen no longer looks as docs/images/main-screen.png shows; if it should, "
                        "run this test with DIALGUARD_UPDATE_PICTURES=1 and commit the picture")


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
