"""Reading the writing a user hands over: one path or folder of mail and documents into texts
(`doc_readers`), each format's reader, the safe opening and decoding under them, and the
writing of a rewritten document back in its own format. It imports nothing else of the
engine."""
