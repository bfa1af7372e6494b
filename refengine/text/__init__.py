"""The rules the engine works texts by: counting units and the built-in limits per writing
language, cutting a text into parts, working a long text through in pieces, the training's task
catalogue, key-point drafts and what a history row keeps for a redo. It imports nothing else of
the engine."""
