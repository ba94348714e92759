"""Small item images: projectiles and the plain white texture.

Projectile images point to their top-right corner: the game turns a projectile sprite by minus its flight
angle minus a quarter turn, which brings that corner round to the direction of flight.
"""
from PIL import Image, ImageDraw

from .pixel import binary_alpha


def arrow():
    img = Image.new("RGBA", (16, 16), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.line([(3, 12), (12, 3)], fill=(150, 108, 60))          # shaft
    d.point([(13, 2), (14, 1), (12, 2), (13, 3)], fill=(200, 204, 214))  # head
    d.point([(14, 2), (13, 1)], fill=(160, 164, 176))
    for k in range(3):                                        # fletching
        d.point([(1 + k, 12 + k), (3 + k, 14 - k)], fill=(236, 232, 220))
    d.point((2, 13), fill=(200, 40, 40))
    return binary_alpha(img)


def sling_stone():
    img = Image.new("RGBA", (8, 8), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse([2, 2, 5, 5], fill=(132, 128, 120))
    d.point((3, 3), fill=(176, 172, 164))
    d.point((5, 5), fill=(90, 88, 84))
    return binary_alpha(img)


def white():
    return Image.new("RGBA", (1, 1), (255, 255, 255, 255))
