"""The course designs that scripts/tracks writes into data/tracks/.

Pieces: ("S", metres[, ends]) a straight, ("L" | "R", radius m, degrees[, ends]) an arc to the
left or right; `ends` may set the height ("h", m) and the road width ("w", m; "wr": metres it
takes to get there) reached at the piece's end. The course starts at the origin heading +z.
Placements are (metres along the course, metres right of the centre line); the computer cars'
start slots ("slots") stand 8 m apart behind the player's start ("start", m); "playerStarts":
"back" puts the player behind them, a number in that row of the grid (0 the front),
"rivalOrder": "reversed" their slowest in front.
"""

def esses(radius, degrees):
    """Right, left, right: the road swings across and carries on the way it went."""
    return [("R", radius, degrees), ("L", radius, 2 * degrees), ("R", radius, degrees)]


def chicane(radius, degrees):
    return [("L", radius, degrees), ("R", radius, degrees)]


def sweep(length, radius, degrees, ends=None):
    """About `length` metres of fast bends, left then right, that carry on the way they went."""
    import math
    arcs = 4 * radius * math.radians(degrees)
    straight = max(20.0, (length - arcs) / 2)
    last = ("L", radius, degrees, ends) if ends else ("L", radius, degrees)
    return [("L", radius, degrees), ("S", straight), ("R", radius, 2 * degrees), ("S", straight), last]


FOREST = [
    {
        "file": "forest_fernhollow_circuit", "name": "Fernhollow Circuit", "closed": True, "width": 14,
        "pieces": [
            ("S", 220), ("R", 50, 90), ("S", 100), ("R", 30, 100, {"h": 3}), ("L", 45, 80),
            ("S", None), ("R", 70, 70, {"h": 6}), ("L", 40, 90), ("R", 40, 180, {"h": 2}), ("S", 60), ("L", 40, 35), ("R", 40, 35),
            ("S", None), ("R", 60, 90),
        ],
        "boosts": [(500, 0), (1400, 0)],
    },
    {
        "file": "forest_mossbank_sprint", "name": "Mossbank Sprint", "closed": False, "width": 13,
        "pieces": [
            ("S", 150), ("L", 80, 40), ("S", 200), ("R", 60, 70), ("S", 120), ("L", 40, 110, {"h": 6}),
            ("S", 180), ("R", 90, 60), ("L", 70, 50), ("S", 250, {"h": 2}), ("R", 35, 90), ("L", 35, 90),
            ("S", 200), ("R", 120, 45),
            ("L", 90, 70), ("S", 320, {"h": 0}),
        ],
        "boosts": [(700, 0), (1600, 0)],
    },
    {
        "file": "forest_birchwater_loop", "name": "Birchwater Loop", "closed": True, "width": 14,
        "pieces": [
            ("S", 300), ("L", 150, 60), ("R", 120, 50, {"h": 4}), ("L", 100, 100), ("S", None), ("R", 60, 45), ("L", 60, 45),
            ("L", 200, 70, {"h": -2}),
            ("R", 80, 40), ("L", 90, 120), ("S", None), ("L", 100, 100),
        ],
        "slots": 2, "playerStarts": "back", "rivalOrder": "reversed",
        "boosts": [(900, 0), (2000, 0)],
    },
    {
        "file": "forest_deadfall_run", "name": "Deadfall Run", "closed": True, "width": 13,
        "pieces": [
            ("S", 200), ("R", 40, 90), ("L", 30, 90), ("S", 150, {"h": 4}), ("R", 50, 120), ("S", None),
            ("L", 35, 60), ("R", 35, 60), ("R", 60, 90, {"h": 1}), ("S", None), ("R", 45, 150),
        ],
        "obstacles": [(120, 4.5), (260, -4.5), (400, 4.5), (540, -4.5), (680, 4.5), (820, -4.5), (1000, 4.5), (1150, -4.5)],
    },
    {
        "file": "forest_sawmill_yard", "name": "Sawmill Yard", "closed": True, "width": 16,
        "pieces": [
            ("S", 250), ("L", 35, 180), ("S", 200, {"h": 3}), ("R", 45, 90), ("S", 150), ("L", 45, 90),
            ("L", 70, 90, {"h": 0}), ("S", None), ("L", 60, 90), ("S", None),
        ],
        "destroyTargets": [(150, 0), (330, 0), (520, 1), (700, -1), (880, 0), (1060, 0), (1250, 0), (1400, 0)],
    },
    {
        "file": "forest_old_oak_ring", "name": "Old Oak Ring", "closed": True, "width": 14,
        "pieces": [
            ("S", 280), ("R", 90, 60), ("L", 60, 60, {"h": 8}), ("S", 200), ("R", 25, 170, {"h": 12}), ("S", 180),
            ("L", 35, 100), ("R", 100, 80), ("S", None, {"h": 4}), ("R", 40, 90), ("L", 50, 45), ("R", 70, 110),
            ("S", None, {"h": 0}), ("R", 80, 55),
        ],
        "slots": 2, "playerStarts": "back",
        "boosts": [(800, 0), (1900, 0), (2800, 0)],
    },
]

DESERT = [
    {
        "file": "desert_mesa_ring", "name": "Mesa Ring", "closed": True, "width": 16,
        "pieces": [
            ("S", 300), ("R", 120, 70), ("S", 150), ("L", 60, 110, {"h": 6}), ("R", 40, 120), ("S", None),
            ("R", 150, 80, {"h": 10}), ("L", 70, 60), ("R", 50, 130), ("S", None, {"h": 0}), ("R", 90, 130),
        ],
        "slots": 2, "playerStarts": "back", "rivalOrder": "reversed",
        "boosts": [(700, 0), (1700, 0)],
    },
    {
        "file": "desert_dry_wash_dash", "name": "Dry Wash Dash", "closed": False, "width": 15,
        "pieces": [
            ("S", 250), ("R", 200, 35), ("S", 300), ("L", 80, 70, {"h": 5}), ("S", 200), ("R", 60, 90),
            ("L", 60, 90, {"h": 2}), ("S", 350), ("L", 150, 50), ("R", 100, 80, {"h": 8}), ("S", 250),
            ("L", 45, 100), ("S", 300, {"h": 0}), ("R", 150, 60), ("S", 200),
        ],
        "boosts": [(900, 0), (2000, 0)],
    },
    {
        "file": "desert_canyon_switchbacks", "name": "Canyon Switchbacks", "closed": True, "width": 13,
        "pieces": [
            ("S", 300), ("L", 30, 170, {"h": 5}), ("S", 260, {"h": 10}), ("R", 30, 170, {"h": 14}),
            ("S", 260, {"h": 19}), ("L", 30, 160, {"h": 20}), ("S", None), ("L", 120, 90),
            ("S", None), ("L", 80, 110),
        ],
        "slots": 2, "playerStarts": "back", "rivalOrder": "reversed",
        "boosts": [(1200, 0)],
    },
    {
        "file": "desert_salt_flat_straight", "name": "Salt Flat Straight", "closed": True, "width": 18,
        "pieces": [
            ("S", 700), ("R", 60, 90), ("S", None), ("R", 60, 90), ("S", 600), ("L", 40, 45), ("R", 40, 45),
            ("S", None), ("R", 60, 90), ("S", 200), ("R", 60, 90),
        ],
        "obstacles": [(250, 6), (450, -6), (650, 6), (1100, -6), (1300, 6), (1500, -6), (1700, 6), (1900, -6)],
    },
    {
        "file": "desert_dune_sea_raid", "name": "Dune Sea Raid", "closed": True, "width": 16,
        "pieces": [
            ("S", 300, {"h": 4}), ("L", 90, 80, {"h": 1.5}), ("R", 90, 80, {"h": 5}), ("L", 90, 80, {"h": 2.5}),
            ("R", 70, 90, {"h": 3}), ("L", 45, 180, {"h": 6}), ("R", 70, 90), ("S", None, {"h": 7}), ("L", 60, 100, {"h": 4}), ("S", None, {"h": 8}), ("L", 80, 90, {"h": 4.5}),
            ("R", 50, 40), ("L", 50, 40), ("S", 200, {"h": 3}), *sweep(450, 90, 20), ("L", 70, 90, {"h": 0}),
        ],
        "destroyTargets": [(200, 0), (550, 0), (900, 1), (1250, -1), (1600, 0), (1950, 0), (2300, 0), (2650, 0)],
    },
    {
        "file": "desert_sandstorm_grand_prix", "name": "Sandstorm Grand Prix", "closed": True, "width": 16,
        "pieces": [
            ("S", 400), ("R", 100, 90), ("S", 250), ("L", 40, 100, {"h": 5}), ("R", 40, 100), ("S", 300, {"h": 10}),
            ("R", 120, 90), ("S", None), ("R", 35, 160, {"h": 6}), ("L", 35, 160), ("S", 200), ("R", 90, 90, {"h": 2}),
            ("S", None, {"h": 0}), ("R", 60, 90),
        ],
        "slots": 3, "playerStarts": "back",
        "boosts": [(900, 0), (2100, 0), (3200, 0)],
    },
]



SNOW = [
    {
        "file": "snow_frostbite_slalom", "name": "Frostbite Slalom", "closed": True, "width": 14,
        "pieces": [
            ("S", 350), ("R", 60, 90), ("S", 200, {"h": 3}), ("L", 40, 90), ("R", 40, 90), ("S", 250, {"h": 6}),
            ("R", 50, 135), ("S", None), ("L", 70, 45, {"h": 2}), ("R", 80, 90), ("S", None), ("R", 60, 90, {"h": 0}),
        ],
        "obstacles": [(150, 4.5), (420, -4.5), (600, 4.5), (800, -4.5), (1000, 4.5), (1250, -4.5), (1500, 4.5), (1750, -4.5)],
    },
    {
        "file": "snow_glacier_highway", "name": "Glacier Highway", "closed": False, "width": 16,
        "pieces": [
            ("S", 500), ("R", 300, 30), ("S", 400), ("L", 100, 90), ("S", 300, {"h": 8}), ("R", 60, 120),
            ("L", 60, 120), ("S", 600, {"h": 2}), ("R", 200, 45), ("S", 400, {"h": 0}), ("L", 80, 60), ("S", 300),
        ],
        "boosts": [(1200, 0)],
    },
    {
        "file": "snow_icefield_marathon", "name": "Icefield Marathon", "closed": True, "width": 16,
        "pieces": [
            ("S", 300), *sweep(1700, 500, 20), *esses(150, 30), *sweep(1300, 400, 25, {"h": 4}), ("R", 100, 90), ("S", 600),
            ("L", 60, 180, {"h": 10}), ("S", 500, {"h": 16}), ("R", 60, 180, {"h": 20}), ("S", 500, {"h": 24}),
            *sweep(1200, 500, 15, {"h": 16}), ("R", 120, 90), *esses(200, 25), *sweep(1800, 450, 25, {"h": 10}), *chicane(60, 40),
            ("S", None), ("R", 150, 90, {"h": 0}), *sweep(1400, 500, 20), *chicane(80, 60), ("S", None), ("R", 100, 90),
        ],
        "slots": 3, "playerStarts": 1, "rivalOrder": "reversed",
        "lapLine": "middle",
        "boosts": [(2000, 0), (5000, 0), (8000, 0), (11000, 0)],
    },
    {
        "file": "snow_pine_pass", "name": "Pine Pass", "closed": True, "width": 13,
        "pieces": [
            ("S", 200), *sweep(400, 80, 25), ("L", 35, 120, {"h": 6}), ("R", 35, 120), ("S", 330), ("R", 50, 90, {"h": 10}), *esses(60, 40),
            ("S", None), ("R", 45, 160, {"h": 4}), ("L", 45, 70), ("S", None), ("R", 70, 110, {"h": 1}), ("L", 40, 40),
            ("R", 60, 110, {"h": 0}),
        ],
        "obstacles": [(150, 4.5), (420, -4.5), (700, 4.5), (980, -4.5), (1260, 4.5), (1540, -4.5), (1820, 4.5), (2050, -4.5)],
    },
    {
        "file": "snow_avalanche_alley", "name": "Avalanche Alley", "closed": True, "width": 16,
        "pieces": [
            ("S", 300), *sweep(1000, 200, 20), ("R", 80, 90), ("S", 300, {"h": 6}), ("L", 50, 90), ("R", 50, 90, {"h": 12}), *sweep(500, 200, 25),
            ("R", 120, 90, {"h": 8}), *esses(90, 35), ("S", None, {"h": 2}), ("R", 60, 90), ("S", None, {"h": 0}),
            ("R", 80, 90),
        ],
        "destroyTargets": [(250, 0), (650, 0), (1000, 1), (1400, -1), (1800, 0), (2200, 0), (2600, 0), (3000, 0)],
    },
    {
        "file": "snow_northern_lights_endurance", "name": "Northern Lights Endurance", "closed": True, "width": 15,
        "pieces": [
            ("S", 800), ("L", 250, 90), *sweep(1100, 400, 20, {"h": 10}), ("R", 60, 180), ("S", 600, {"h": 20}), ("L", 60, 180),
            ("S", 600, {"h": 30}), ("R", 80, 90), *esses(120, 35), ("S", 700, {"h": 25}), ("R", 150, 90),
            *sweep(1300, 500, 20, {"h": 10}), *chicane(50, 45), ("S", 600), ("R", 100, 90), ("S", None, {"h": 0}),
            ("R", 200, 45), ("L", 200, 45), *sweep(800, 300, 25), ("R", 120, 90), ("S", None), ("R", 100, 90),
        ],
        "slots": 3, "playerStarts": 1, "rivalOrder": "reversed",
        "lapLine": "middle",
        "boosts": [(1500, 0), (4000, 0), (6500, 0), (9000, 0)],
    },
]

DESIGNS = FOREST + DESERT + SNOW
