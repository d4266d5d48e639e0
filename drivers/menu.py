"""The launcher's menu as the game list (sources.cmake) makes it: the games' titles and data
folders, the exit's choice, the menu's spans and the prompt's place. Tests take them from here
rather than naming the games, the exit's number or the prompt's row themselves."""

import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # the checkout

QUESTION = "Koju igru zelite?"
EXIT_TITLE = "Izlaz"
FIRST_ROW = 10      # the first game's line
COLUMN = 32         # where the games' lines start
PROMPT_COLUMN = 46  # where the cursor waits for the choice


class Game:
    def __init__(self, title, folder, number):
        self.title, self.folder, self.number = title, folder, number
        self.choice = str(number)  # what is typed in the menu to play it

    def __repr__(self):
        return "Game(%r, %r, %d)" % (self.title, self.folder, self.number)


# The game list: one line `lumano_game(<folder> <ROUTINE> <its .cpp files>)` a game, in the menu's
# order.
LIST = "sources.cmake"


def read_games(table=None, root=ROOT):
    """The games of the list, in the menu's order. `table`: the text of sources.cmake (a test's
    copy); each lumano_game line names its game's folder, whose header gives the title and the
    data folder."""
    if table is None:
        with open(os.path.join(root, LIST)) as f:
            table = f.read()
    spaces = re.findall(r"^lumano_game\(\s*(\w+)", table, re.M)
    if not spaces:
        raise ValueError("%s: no lumano_game lines, the game list" % LIST)
    games = []
    for space in spaces:
        name = "games/%s/%s.h" % (space, space)
        try:
            with open(os.path.join(root, name)) as f:
                header = f.read()
        except OSError as error:
            raise ValueError("%s: the header of lumano_game(%s) in %s: %s"
                             % (name, space, LIST, error.strerror))
        folder = re.search(r'kFolder = "([^"]*)"', header)
        title = re.search(r'kManifest = \{"([^"]*)"', header)
        if not folder or not title:
            raise ValueError("%s: no kFolder or kManifest (named by lumano_game(%s) in %s)"
                             % (name, space, LIST))
        games.append(Game(title.group(1), folder.group(1), len(games) + 1))
    return games


class Menu:
    """The menu for a list of games, as it stands when the prompt waits for the choice."""

    def __init__(self, games):
        self.games = games
        self.exit = str(len(games) + 1)
        self.exit_row = FIRST_ROW + len(games)
        self.question_row = self.exit_row + 3
        self.prompt_row = self.question_row + 2
        self.prompt = (PROMPT_COLUMN, self.prompt_row)  # the cursor (column, row)

    def game(self, title):
        for g in self.games:
            if g.title == title:
                return g
        raise KeyError("no game %r in %s: %r" % (title, LIST, self.games))

    def choice(self, title):
        return self.game(title).choice

    def folders(self):
        return [g.folder for g in self.games]

    def spans(self):
        """(row, text, first column, colour) for every text of the menu but the face."""
        spans = [(5, " Dobrodosli u LuMaNo ", 29, 10), (7, " _____________________ ", 29, 10)]
        for g in self.games:
            spans.append((FIRST_ROW + g.number - 1, " %d. %s" % (g.number, g.title), COLUMN, 15))
        spans.append((self.exit_row, " %s. %s" % (self.exit, EXIT_TITLE), COLUMN, 15))
        spans.append((self.question_row, " " + QUESTION, 30, 10))
        spans.append((self.prompt_row, " > ", 43, 10))
        return spans


MENU = Menu(read_games())
