"""The HTTP plumbing the engine's routes stand on: the route table and refusals, the request
checks, the connection limits and the serving loop's waiting. It imports nothing else of the
engine."""
