"""The status answer, model states, styles and counting units."""

import unittest

from text import units
from tests.engine_harness import InProcess, wait_until


class UnitsTest(unittest.TestCase):
    def test_count(self):
        cases = [
            ("  hello,\r\n world  ", 2, 13),
            ("", 0, 0),
            (" \u3000\n\t", 0, 0),
            ("a\u3000b", 2, 3),
            ("a\u00a0b", 2, 3),
            ("a\u200bb", 1, 3),
            ("e\u0301", 1, 2),
            ("\U0001F600", 1, 1),
            ("x\u2028y\u205fz", 3, 5),
        ]
        for text, words, chars in cases:
            with self.subTest(text=text):
                self.assertEqual(units.count(text, "en"), words)
                self.assertEqual(units.count(text, "ja"), chars)

    def test_line_units_count_each_line_as_count_does(self):
        # (text, words, characters of its lines without the spaces at their ends)
        cases = [
            ("  hello,\r\n world  ", 2, 11),
            ("", 0, 0),
            ("one\n\n  two three \n", 3, 12),
            ("a\x1cb\x1fc", 1, 5),
            ("a\u3000b\u2028c", 3, 5),
            ("-- \nMia Clarke\nNorthwind Traders Ltd.  ", 6, 34),
        ]
        for text, words, chars in cases:
            with self.subTest(text=text):
                self.assertEqual(units.line_units(text, "en"), words)
                self.assertEqual(units.line_units(text, "en"), units.count(text, "en"))
                self.assertEqual(units.line_units(text, "ja"), chars)
                self.assertEqual(chars, sum(units.count(line, "ja") for line in text.split("\n")))

    def test_built_in_tables(self):
        en, ja = units.table("en"), units.table("fr")
        self.assertEqual((en["unit"], en["rewrite"], en["points"]),
                         ("words", {"min": 24, "max": 14000}, {"min": 5, "max": 1900}))
        self.assertEqual((ja["lang"], ja["rewrite"], ja["upload"]["cap"]),
                         ("ja", {"min": 50, "max": 30000}, 200000))
        self.assertIs(ja["upload"]["write_route"], True)


class StatusTest(unittest.TestCase):
    def setUp(self):
        self.e = InProcess()

    def tearDown(self):
        self.e.close()

    def status(self, query="?lang=en"):
        return self.e.get("/api/status" + query)[1]

    def test_members(self):
        status = self.status()
        for name, value in (("model_ok", True), ("engine", "cloud"), ("token_store", "test"),
                            ("mock", True), ("port", self.e.port), ("lang", "en"),
                            ("account", {"signed_in": True}), ("inbox", False),
                            ("files_job", False), ("queue", 0)):
            with self.subTest(name):
                self.assertEqual(status[name], value)
        self.assertEqual(status["units"], units.table("en"))
        self.assertEqual(self.status("?lang=ja")["units"]["unit"], "chars")

    def test_a_closed_write_route_shows_in_the_status_and_the_tasks(self):
        self.e.engine.settings.overrides["scenario"] = "write_closed"
        self.assertIs(self.status()["units"]["upload"]["write_route"], False)
        self.assertIs(self.e.get("/api/onb/tasks?lang=en")[1]["units"]["upload"]["write_route"], False)

    def test_load_moves_through_its_stages_in_order_and_unload_returns_to_idle(self):
        # The stage names the application has words for, each long enough to be read once.
        self.e.engine.settings.overrides["load_sec"] = 2.0
        self.assertEqual(self.status()["state"], "idle")
        self.e.post("/api/load")
        seen = []

        def ready():
            status = self.status()
            if not seen or seen[-1] != (status["state"], status["stage"]):
                seen.append((status["state"], status["stage"]))
            return status["state"] == "ready"
        self.assertTrue(wait_until(ready))
        self.assertEqual(seen, [("loading", "check_files"), ("loading", "load_model"), ("loading", "apply_vavad"),
                                ("loading", "warmup"), ("ready", "ready")])
        self.e.post("/api/unload")
        self.assertEqual((self.status()["state"], self.status()["stage"]), ("idle", None))

    def test_slow_load_scenario_stretches_the_load(self):
        cases = [("", 0.2), ("slow_load", 1.6), ("slow_load=3", 3.0)]
        for scenario, seconds in cases:
            with self.subTest(scenario=scenario):
                self.e.engine.settings.overrides.update(scenario=scenario, load_sec=0.2)
                self.assertAlmostEqual(self.e.engine.load_sec(), seconds)

    def test_a_warmup_loads_a_model_that_is_not_loaded(self):
        # (what comes before the warm-up, the state it leaves the model in at once)
        cases = [("idle", lambda: None, "loading"), ("loading", lambda: self.e.post("/api/load"), "loading"),
                 ("ready", lambda: wait_until(lambda: self.status()["state"] == "ready"), "ready"),
                 ("unloaded", lambda: self.e.post("/api/unload"), "loading")]
        self.e.engine.settings.overrides["load_sec"] = 0.3
        for name, before, state in cases:
            with self.subTest(name):
                before()
                self.assertEqual(self.e.post("/api/warmup", {"lang": "en"}), (200, {"ok": True, "warm": "sent"}))
                self.assertEqual(self.status()["state"], state)
        self.assertTrue(wait_until(lambda: self.status()["state"] == "ready"))

    def test_styles_switch_and_refuse_unknown(self):
        status = self.status()
        sids = [p["sid"] for p in status["profiles"]]
        self.assertGreaterEqual(len(sids), 2)
        self.assertEqual(status["profile"]["sid"], sids[0])
        self.assertEqual(self.e.post("/api/profile", {"sid": sids[1]})[0], 200)
        self.assertEqual(self.status()["profile"]["sid"], sids[1])
        status, body = self.e.post("/api/profile", {"sid": "nope"})
        self.assertEqual((status, body["error"]), (404, "status_error_no_profile"))
        self.assertEqual(self.status()["profile"]["sid"], sids[1])


if __name__ == "__main__":
    unittest.main()
