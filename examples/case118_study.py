import numpy
import tevo

case = tevo.load("tests/data/full/case118.m")
result = tevo.solve(case, q_limits=True)
print(f"converged: {result.converged}; Newton steps: {result.iterations}; "
      f"limit rounds: {result.limit_rounds}")
print(f"losses {result.losses.real * result.base_mva:.2f} MW, "
      f"{result.generators['at_limit'].notna().sum()} generators at a limit")

# The five lowest voltages.
print(result.buses.nsmallest(5, "vm")[["name", "type", "vm", "va_deg"]].round(4))

# The most loaded branches: the larger |S| of their two ends, in MVA.
b = result.branches
mva = numpy.maximum(numpy.hypot(b.pij, b.qij), numpy.hypot(b.pji, b.qji)) * result.base_mva
print(b.assign(mva=mva.round(1)).nlargest(5, "mva")[["from", "to", "tap", "mva"]])

# A loop over load levels, each on a copy of the case.
for level in (0.8, 0.9, 1.0, 1.1, 1.2):
    scenario = case.copy()
    scenario.scale_loads(level)
    r = scenario.solve(q_limits=True)
    print(f"load x{level:.1f}: {r.iterations} steps, lowest |V| {r.vm.min():.4f} "
          f"at bus {r.buses['vm'].idxmin()}, losses {r.losses.real * r.base_mva:6.2f} MW")
